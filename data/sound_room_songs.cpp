/*
 * Lists the sound room's songs in display order, followed by one entry that ends the list. The
 * place in the array is the place in the grid and is not tied to the song number: 18 comes before
 * 17, and 68 and 69 stand between 45 and 46. A reader can stop at song -1 or count
 * kSoundRoomSongCount entries.
 */
#include "data/sound_room_songs.h"

#include <array>

// Song 1 lasts 2640 frames, or 44 seconds at 60 frames a second. Name ids rise from 1902 with the
// position, except that songs 33 and 34 hold 1935 and 1934, so an id cannot be worked out from the
// position. Keep kSoundRoomSongCount in step with the entries: if too few are given, the language
// fills the rest with zeros after the -1 entry.
const SoundRoomSong kSoundRoomSongs[kSoundRoomSongCount + 1] = {
    {1, 2640, nullptr, 1902, 0},  {2, 5880, nullptr, 1903, 0},  {3, 4140, nullptr, 1904, 0},
    {4, 3720, nullptr, 1905, 0},  {5, 4560, nullptr, 1906, 0},  {6, 4440, nullptr, 1907, 0},
    {7, 3840, nullptr, 1908, 0},  {8, 3900, nullptr, 1909, 0},  {9, 6420, nullptr, 1910, 0},
    {10, 5640, nullptr, 1911, 0}, {11, 4980, nullptr, 1912, 0}, {12, 4560, nullptr, 1913, 0},
    {13, 5820, nullptr, 1914, 0}, {14, 4680, nullptr, 1915, 0}, {15, 3840, nullptr, 1916, 0},
    {16, 2460, nullptr, 1917, 0}, {18, 4980, nullptr, 1918, 0}, {17, 5640, nullptr, 1919, 0},
    {19, 2820, nullptr, 1920, 0}, {20, 5100, nullptr, 1921, 0}, {21, 4380, nullptr, 1922, 0},
    {22, 4440, nullptr, 1923, 0}, {23, 4440, nullptr, 1924, 0}, {24, 4980, nullptr, 1925, 0},
    {25, 1500, nullptr, 1926, 0}, {26, 1680, nullptr, 1927, 0}, {27, 1680, nullptr, 1928, 0},
    {28, 1440, nullptr, 1929, 0}, {29, 2040, nullptr, 1930, 0}, {30, 3840, nullptr, 1931, 0},
    {31, 660, nullptr, 1932, 0},  {32, 1440, nullptr, 1933, 0}, {33, 840, nullptr, 1935, 0},
    {34, 660, nullptr, 1934, 0},  {35, 1800, nullptr, 1936, 0}, {36, 3180, nullptr, 1937, 0},
    {37, 2040, nullptr, 1938, 0}, {38, 2520, nullptr, 1939, 0}, {39, 2700, nullptr, 1940, 0},
    {40, 2940, nullptr, 1941, 0}, {41, 3180, nullptr, 1942, 0}, {42, 2160, nullptr, 1943, 0},
    {43, 4200, nullptr, 1944, 0}, {44, 2880, nullptr, 1945, 0}, {45, 3720, nullptr, 1946, 0},
    {68, 3900, nullptr, 1947, 0}, {69, 2880, nullptr, 1948, 0}, {46, 3300, nullptr, 1949, 0},
    {47, 3420, nullptr, 1950, 0}, {48, 2160, nullptr, 1951, 0}, {49, 3120, nullptr, 1952, 0},
    {50, 2220, nullptr, 1953, 0}, {51, 3960, nullptr, 1954, 0}, {52, 3960, nullptr, 1955, 0},
    {53, 1260, nullptr, 1956, 0}, {54, 1080, nullptr, 1957, 0}, {55, 900, nullptr, 1958, 0},
    {56, 2520, nullptr, 1959, 0}, {57, 1740, nullptr, 1960, 0}, {58, 360, nullptr, 1961, 0},
    {59, 1320, nullptr, 1962, 0}, {60, 420, nullptr, 1963, 0},  {61, 420, nullptr, 1964, 0},
    {62, 2160, nullptr, 1965, 0}, {63, 1620, nullptr, 1966, 0}, {64, 2760, nullptr, 1967, 0},
    {65, 6240, nullptr, 1968, 0}, {66, 9120, nullptr, 1969, 0}, {70, 9360, nullptr, 1970, 0},
    {-1, 0, nullptr, 0, 0},
};
static_assert(std::size(kSoundRoomSongs) == kSoundRoomSongCount + 1);
