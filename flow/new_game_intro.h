// The pages a new game shows before its first chapter.
#pragma once

struct Proc;

void StartNewGameIntro(Proc* controller);  // as the controller's blocking child
