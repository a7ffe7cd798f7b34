#pragma once

#define IDD_TREE_PROBE 300
#define IDC_TREE 1000
