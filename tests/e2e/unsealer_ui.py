"""Unsealer's window texts, messages and control ids, as a user sees them."""
import os

UNSEALER = os.environ["TESS_UNSEALER"]

CAPTION = "Tessaly"
PASSWORD_TITLE = "自己復号化"
PROGRESS_TITLE = "Tessaly"
ABOUT_TITLE = "Unsealerのﾊﾞｰｼﾞｮﾝ情報"

NO_PAYLOAD = "復号処理を実行できません。ファイルが破損している可能性があります。"
NO_PASSWORD = "パスワードが入力されていません。パスワードを入力してください。"
ALREADY_RUNNING = "他の自己復号型式暗号ファイルを処理中です。\n同時に複数の処理を実行できません。"
UNSEALED = "自己復号型暗号ファイルを解凍しました。"
WRONG_PASSWORD = "パスワードが違います。正しいパスワードを入力してください。"
FAILED = "ファイルの復号化処理中に、エラーが発生しました。\nディスクの空き容量を確認してください。"
CANCEL_QUESTION = "復号化処理をキャンセルします。よろしいですか？"
OVERWRITE_CAPTION = "フォルダ上書きの確認"
OVERWRITE_QUESTION = "フォルダが既に存在します。上書きしてもよろしいですか？\n\n"

IDOK, IDCANCEL = 1, 2
IDC_PASSWORD, IDC_RUN, IDC_PROGRESS = 1000, 1001, 1025
IDM_ABOUTBOX = 16
