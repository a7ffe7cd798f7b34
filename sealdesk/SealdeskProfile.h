// Where Sealdesk keeps its settings (the column widths of its file lists).
#pragma once

inline constexpr char kSealdeskProfileKey[] = "Software\\QRM\\Sealdesk";
