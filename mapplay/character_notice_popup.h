// The popup that announces a character joining the army.
#pragma once

struct Proc;

void StartCharacterNoticePopup(Proc* parent, int character);
