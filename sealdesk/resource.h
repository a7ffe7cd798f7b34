// Resource ids of the Sealdesk program.
#pragma once

// String table: overwrite questions of the cipher file engine.
#define IDS_OVERWRITE_CAPTION 102       // caption of the first overwrite question
#define IDS_OVERWRITE_ALL_CAPTION 103   // caption of "overwrite all following files?"
#define IDS_SKIP_ALL_CAPTION 104        // caption of "skip all following files?"
#define IDS_OVERWRITE_QUESTION 118      // followed by the destination path
#define IDS_OVERWRITE_ALL_QUESTION 119
#define IDS_SKIP_ALL_QUESTION 120

// String table: the product name, caption of every other message.
#define IDS_CAPTION 117

// String table: engine statuses as ReportStatus shows them.
#define IDS_WRONG_KEY 116          // status 5
#define IDS_WRITE_FAILED 124       // status 3
#define IDS_OVERWRITE_FAILED 128   // status 7
#define IDS_KIND_NOT_ALLOWED 129   // status 1
#define IDS_UNKNOWN_ERROR 130      // any other status
#define IDS_OPEN_FAILED 131        // status 2
#define IDS_KEY_FAILED 132         // status 4
#define IDS_COPY_FAILED 133        // status 6

// String table: key files missing at start-up.
#define IDS_NO_KEY_FILES 125

// String table: the other start-up refusals.
#define IDS_NO_RESIDENT_MANAGER 115     // neither the manager's key nor its mutex exists
#define IDS_NOT_STARTED_BY_PRODUCT 105  // no or unknown option, or no Unsealer container

// String table: main window.
#define IDS_VERSION_MENU_ITEM 101       // system-menu item of the version box
#define IDS_NO_SELF_DECRYPT_RIGHT 106   // "/E" without the policy's permission
#define IDS_NO_ENCRYPT_SOURCE 107       // start encryption with nothing selected
#define IDS_NO_DECRYPT_SOURCE 108       // start decryption with nothing selected
#define IDS_NO_SELF_DECRYPT_SOURCE 109  // start a self-decrypting file with nothing selected
#define IDS_NO_SELF_DECRYPT_NAME 110    // empty file name
#define IDS_BAD_PASSWORD_LENGTH 111     // empty password or one over 64 bytes
#define IDS_BAD_NAME_CHARACTERS 126     // the file name holds a character a name cannot have

// String table: the file processing job.
#define IDS_ENCRYPTED 112                // encryption ran to its end
#define IDS_CANCEL_ENCRYPT_QUESTION 114  // Cancel in modes 0 and 2
#define IDS_DECRYPTED 121                // decryption ran to its end
#define IDS_CANCEL_DECRYPT_QUESTION 122  // Cancel in mode 1
#define IDS_SELF_DECRYPT_MADE 113        // a self-decrypting file was made and checked
#define IDS_SOURCE_UNREADABLE 123        // followed by the path of the file that cannot be read
#define IDS_SELF_DECRYPT_CHECK_FAILED 134  // the made file does not start with the reference Unsealer
#define IDS_STEP_PACKING 135             // step texts of a self-decrypting file
#define IDS_STEP_SEALING 136
#define IDS_STEP_VERIFYING 137

// Icons, one per mode, and the image strip of the trees and lists.
#define IDI_MODE_ENCRYPT 128
#define IDI_MODE_SELF_DECRYPT 132
#define IDI_MODE_DECRYPT 133
#define IDB_ITEM_IMAGES 134
#define IDI_PROGRESS 137  // icon of the progress dialog

// Dialogs.
#define IDD_ABOUTBOX 100
#define IDD_ENCRYPT_WINDOW 102
#define IDD_PROCESS_PROGRESS 130

// Main window controls. The plain side holds what is or becomes plaintext.
#define IDC_PLAIN_TREE 1000
#define IDC_PLAIN_LIST 1001
#define IDC_SEALED_TREE 1002
#define IDC_SEALED_LIST 1003
#define IDC_START_ENCRYPT 1005
#define IDC_START_DECRYPT 1006
#define IDC_NEXT 1007
#define IDC_BACK 1010
#define IDC_UNUSED_EDIT 1011           // hidden, never shown
#define IDC_MODE_TAB 1012              // hidden; its selected item is the mode
#define IDC_TEXT_DECRYPT_DESTINATION 1013
#define IDC_TEXT_ENCRYPT_SOURCE 1014
#define IDC_TEXT_ENCRYPT_DESTINATION 1015
#define IDC_TEXT_DECRYPT_SOURCE 1016
#define IDC_SELF_DECRYPT_NAME 1017
#define IDC_SELF_DECRYPT_PASSWORD 1018
#define IDC_START_SELF_DECRYPT 1019
#define IDC_SELF_DECRYPT_NAME_LABEL 1020
#define IDC_SELF_DECRYPT_PASSWORD_LABEL 1021
#define IDC_TEXT_SELF_DECRYPT_SOURCE 1022
#define IDC_TEXT_SELF_DECRYPT_DESTINATION 1023
#define IDC_SPLITTER 1024

// Progress dialog controls.
#define IDC_PROCESS_PROGRESS 1025
#define IDC_PROCESS_STATUS 1028  // empty; the self-decrypting steps write it

#define IDM_ABOUTBOX 0x0010  // system-menu command of the version box

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
