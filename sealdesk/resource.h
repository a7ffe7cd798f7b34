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

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
