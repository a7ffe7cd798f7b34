#pragma once

#define IDD_PROBE 200
#define IDC_LIST 1001
#define IDC_GO 1002
