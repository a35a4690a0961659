// Map popups, banners and notice windows.
#pragma once

struct Proc;

// Notice windows; each returns its blocking notice proc (icon -1: none).
Proc* StartMapNoticeWithIcon(Proc* parent, int icon, const char* text);
Proc* ShowValueNoticeWindow(Proc* parent, int icon, const char* prefix, int number, const char* suffix);
// Announces that the character's unit has arrived.
void StartCharacterNoticePopup(Proc* parent, int character);

// The event notices: a text popup with a song, and a banner at a place.
void StartEventTextPopup(int message, int song, Proc* parent);
void StartEventBanner(int message, int x, int y, Proc* parent);
