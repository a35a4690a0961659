// The game-end scene that follows a finished run.
#pragma once

struct Proc;

void StartGameEndScene(Proc* parent);
