"""Sealdesk's window texts, messages and control ids, as a user sees them."""
import os

SEALDESK = os.environ["TESS_SEALDESK"]

CAPTION = "Tessaly"
MAIN_TITLE = "TS Encrypt Window"
ABOUT_TITLE = "SEALDESKのﾊﾞｰｼﾞｮﾝ情報"

NOT_STARTED_BY_PRODUCT = "このプログラムは直接起動できません。"
NO_RESIDENT_MANAGER = "常駐プログラムが起動していないため、このプログラムを実行できません。"
NO_KEY_FILES = "暗号化用のキーファイルが存在しないため、暗号化機能を使用できません。"
NO_SELF_DECRYPT_RIGHT = "自己復号型式暗号ファイルを作成する権限がありません。"
NO_ENCRYPT_SOURCE = "ファイル/フォルダが選択されていません。暗号化元のファイル/フォルダを選択してください。"
NO_DECRYPT_SOURCE = "ファイル/フォルダが選択されていません。復号化元のファイル/フォルダを選択してください。"
NO_SELF_DECRYPT_SOURCE = NO_ENCRYPT_SOURCE
NO_SELF_DECRYPT_NAME = "自己復号型暗号ファイルのファイル名を入力してください。"
BAD_NAME_CHARACTERS = "ファイル名に次の文字を使用することはできません。\n\\ / : , ; * ? \" < > | ."
BAD_PASSWORD_LENGTH = "自己復号型式暗号ファイルのパスワードを入力してください。（1～64文字）"

IDOK, IDCANCEL = 1, 2
PLAIN_TREE, PLAIN_LIST, SEALED_TREE, SEALED_LIST = 1000, 1001, 1002, 1003
START_ENCRYPT, START_DECRYPT, START_SELF_DECRYPT = 1005, 1006, 1019
NEXT, BACK = 1007, 1010
UNUSED_EDIT, MODE_TAB = 1011, 1012
TEXT_DECRYPT_DST, TEXT_ENCRYPT_SRC, TEXT_ENCRYPT_DST, TEXT_DECRYPT_SRC = 1013, 1014, 1015, 1016
NAME_EDIT, PASSWORD_EDIT, NAME_LABEL, PASSWORD_LABEL = 1017, 1018, 1020, 1021
TEXT_SFX_SRC, TEXT_SFX_DST = 1022, 1023
SPLITTER = 1024
IDM_ABOUTBOX = 16
WM_USER = 0x400
TCM_GETITEMCOUNT, TCM_GETCURSEL = 0x1304, 0x130B
LVM_GETCOLUMNWIDTH, LVM_SETCOLUMNWIDTH, LVM_GETHEADER, HDM_GETITEMCOUNT = 0x101D, 0x101E, 0x101F, 0x1200

# Shown controls of each (mode, page); every other control listed here is hidden.
PAGE_CONTROLS = [PLAIN_TREE, PLAIN_LIST, SEALED_TREE, SEALED_LIST, START_ENCRYPT, START_DECRYPT,
                 START_SELF_DECRYPT, NEXT, BACK, TEXT_ENCRYPT_SRC, TEXT_ENCRYPT_DST, TEXT_DECRYPT_SRC,
                 TEXT_DECRYPT_DST, TEXT_SFX_SRC, TEXT_SFX_DST, NAME_EDIT, PASSWORD_EDIT, NAME_LABEL, PASSWORD_LABEL]
SHOWN = {
    (0, 0): {PLAIN_TREE, PLAIN_LIST, NEXT, TEXT_ENCRYPT_SRC},
    (0, 1): {SEALED_TREE, SEALED_LIST, START_ENCRYPT, BACK, TEXT_ENCRYPT_DST},
    (1, 0): {SEALED_TREE, SEALED_LIST, NEXT, TEXT_DECRYPT_SRC},
    (1, 1): {PLAIN_TREE, PLAIN_LIST, START_DECRYPT, BACK, TEXT_DECRYPT_DST},
    (2, 0): {PLAIN_TREE, PLAIN_LIST, NEXT, TEXT_SFX_SRC},
    (2, 1): {SEALED_TREE, SEALED_LIST, START_SELF_DECRYPT, BACK, TEXT_SFX_DST,
             NAME_EDIT, PASSWORD_EDIT, NAME_LABEL, PASSWORD_LABEL},
}
# The tree that takes the focus while its list has no selected row.
FOCUS_TREE = {(0, 0): PLAIN_TREE, (0, 1): SEALED_TREE, (1, 0): SEALED_TREE, (1, 1): PLAIN_TREE,
              (2, 0): PLAIN_TREE, (2, 1): SEALED_TREE}

# The file processing job.
PROCESS_PROGRESS, PROCESS_STATUS = 1025, 1028
ENCRYPTED = "暗号化処理が正常に完了しました。"
DECRYPTED = "復号化処理が正常に完了しました。"
CANCEL_ENCRYPT = "暗号化処理をキャンセルします。よろしいですか？"
CANCEL_DECRYPT = "復号化処理をキャンセルします。よろしいですか？"
OVERWRITE_CAPTION = "ファイルの上書きの確認"
OVERWRITE_QUESTION = "指定したファイルが既に存在します。上書きしてもよろしいですか？\n\n"  # + the path
OVERWRITE_ALL = "以降のファイルを全て上書きします。よろしいですか？"
SKIP_ALL = "以降のファイルを全て上書きしないようにします。よろしいですか？"
KIND_NOT_ALLOWED = "平文ファイルのコピー権限がありません。\n復号化処理を中断します。"
WRONG_KEY = "暗号化に使用した暗号キーが違います。復号化できません。"
OVERWRITE_FAILED = "平文ファイルは、同じフォルダにコピーすることはできません。\n復号化処理を中断します。"

# Self-decrypting files.
STEP_PACKING = "ファイルを圧縮しています。"
STEP_SEALING = "ファイルを暗号化しています。"
STEP_VERIFYING = "ファイルを検証しています。"
SELF_DECRYPT_MADE = "自己復号型式暗号ファイルを作成しました。"
SELF_DECRYPT_CHECK_FAILED = "自己復号形式暗号ファイルの作成に失敗しました。\r\n再度、暗号化処理を実行してください。"
SOURCE_UNREADABLE = ("ファイルの暗号化処理中に、エラーが発生しました。\n"
                     "ファイルが他のプログラムにより使用されている可能性があります。\n\n")  # + the path
