// The main road's fights: the weapons, the staff and the usable item its
// units carry, the fighters' figures, and chapter 2's first battle. Chapter
// 2 opens with two foes: Corvo beside the road's start, who only strikes
// at what stands next to him, and Dorn further off, who comes to attack.
// Ardan's first battle is told in advance (a hit, Corvo's miss and the
// critical that defeats him): whoever fights it, it shows all three. Every
// later blow hits for sure and none is critical, so the road plays the same
// whatever the random numbers: Ardan's first battle lifts him to level 2,
// Dorn attacks in the enemy phase, and defeating him in turn 2 routs the
// foes, which ends the chapter. No data of any real cartridge is used.
#pragma once

#include <cstdint>
#include <vector>

class RomBuilder;
class RulesRom;
class EventScript;

namespace road_battle {

// Item kinds. The staff and the vulnerary are the kinds the program heals
// with; the three weapons are kinds it gives no meaning of its own.
constexpr int kSword = 1;
constexpr int kLance = 20;
constexpr int kAxe = 31;
constexpr int kHealStaff = 75;
constexpr int kVulnerary = 108;
// The weapons' uses, and the gold each use is worth (a shop's price is the
// two multiplied).
constexpr int kWeaponUses = 40;
constexpr int kCostPerUse = 10;

// Weapon types.
constexpr int kSwordType = 0;
constexpr int kLanceType = 1;
constexpr int kAxeType = 2;
constexpr int kStaffType = 4;

// The characters: Ardan and Brisa the player's, Corvo and Dorn the foes.
constexpr int kArdan = 1;
constexpr int kBrisa = 2;
constexpr int kCorvo = 3;
constexpr int kDorn = 4;
constexpr int kCharacterCount = 4;
constexpr const char* kDornName = "Dorn";

// What a character carries: up to four item kinds, 0 ending them.
std::vector<int> Kit(int character);

// The first battle's strikes, whoever starts it: the striker's hit, the
// other's miss, the striker's critical. Corvo has exactly their HP.
constexpr int kFirstHitDamage = 3;
constexpr int kFirstCriticalDamage = 3 * kFirstHitDamage;

// Computer players' scripts: strike only at a unit in reach without moving
// (and stay), or go after the nearest and attack it.
constexpr int kAiStrikeInPlace = 3;
constexpr int kAiStay = 3;
constexpr int kAiAttack = 0;
constexpr int kAiChase = 0;

// The items' records and names, and the fighters' characters over the ones
// the road has put (names kept): call after the class and characters are
// put and before their names are.
void PutItems(RulesRom& rom);
void PutFighters(RulesRom& rom, int footClass);

// Adds to a chapter's opening event the first battle's strikes, which the
// next real battle plays instead of its rolls.
void QueueFirstBattleStrikes(EventScript& opening);

}  // namespace road_battle
