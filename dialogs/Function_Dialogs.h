#pragma once
// The dialog functions: messages, questions, input, menus, colour and file
// dialogs, highscores, splash screens and the game information.
void RegisterDialogFunctions();

// Installs the dialogs where lower layers reach them: the error channel's
// dialog and the input overlay of the splash and game information.
void DialogsInstall();
