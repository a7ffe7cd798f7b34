// Resource ids of the Unsealer program.
#pragma once

#define IDR_MAINFRAME 128  // application icon
#define IDI_KEY 137        // icon shown in the password and progress dialogs

#define IDD_ABOUTBOX 100
#define IDD_PASSWORD 102
#define IDD_PROGRESS 130

#define IDC_PASSWORD 1000
#define IDC_RUN 1001
#define IDC_STEP_TEXT 1002
#define IDC_PROGRESS 1025

#define IDM_ABOUTBOX 0x0010  // system-menu command of the version box

#define IDS_ABOUTBOX 101
#define IDS_NO_PAYLOAD 102
#define IDS_NO_PASSWORD 103
#define IDS_WRONG_PASSWORD 104
#define IDS_UNSEALED 106
#define IDS_CANCEL_QUESTION 107
#define IDS_CAPTION 108
#define IDS_OVERWRITE_CAPTION 109
#define IDS_OVERWRITE_QUESTION 110
#define IDS_UNSEAL_FAILED 111
#define IDS_ALREADY_RUNNING 112
#define IDS_STEP_CHECKING 113
#define IDS_STEP_DECRYPTING 114
#define IDS_STEP_UNPACKING 115

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
