// A few globals compiled as game code (archive libgame_test_fixture.a), so
// tests can check what restarts and quick saves do to the game's data areas.
#pragma once

extern int gFixtureInitialised[4];
extern int gFixtureZero[4];
extern int gFixtureEwram[4];
