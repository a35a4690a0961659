/*
 * Supplies the numbered item animation scripts of map battles and the start and end calls for
 * their blending. Every script has the same three steps: MapAnimStrikeImpact is called once,
 * WaitMapHpBars then holds the proc as its routine, and the proc ends when that routine stops.
 * Item scripts therefore differ in name only, and the strike's result comes from the map battle
 * code rather than from here.
 */
#include "mapplay/item_effect_anims.h"

#include "engine/display/shadows.h"
#include "mapplay/map_battle.h"

// NOT BUILT YET: the item scripts; each only lands its strike and waits for
// the HP bars.
const ProcCommand kMapItemAnim75[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                      ProcCmdEnd()};
// Same commands as its neighbours, but an array of its own, so it can be referred to and changed
// without touching another item's animation.
const ProcCommand kMapItemAnim76[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                      ProcCmdEnd()};
// The impact is a plain call and runs once; the wait is a routine, which runs again each frame
// until it stops itself. Swapping the two would hold the strike back until the wait had finished.
const ProcCommand kMapItemAnim77[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                      ProcCmdEnd()};
const ProcCommand kMapItemAnim78[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                      ProcCmdEnd()};
const ProcCommand kMapItemAnim79[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                      ProcCmdEnd()};
const ProcCommand kMapItemAnim80[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                      ProcCmdEnd()};
const ProcCommand kMapItemAnim81[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                      ProcCmdEnd()};
const ProcCommand kMapItemAnim82[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                      ProcCmdEnd()};
const ProcCommand kMapItemAnim83[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                      ProcCmdEnd()};
// The numbers are labels, not positions: 84 is followed by 86, with no script for 85 between them.
const ProcCommand kMapItemAnim84[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                      ProcCmdEnd()};
const ProcCommand kMapItemAnim86[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                      ProcCmdEnd()};
const ProcCommand kMapItemAnim87[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                      ProcCmdEnd()};
const ProcCommand kMapItemAnim88[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                      ProcCmdEnd()};
const ProcCommand kMapItemAnim89[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                      ProcCmdEnd()};
// Another gap, from 89 to 108; code that picks a script by number has to allow for these.
const ProcCommand kMapItemAnim108[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                       ProcCmdEnd()};
const ProcCommand kMapItemAnim109[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                       ProcCmdEnd()};
const ProcCommand kMapItemAnim110[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                       ProcCmdEnd()};
const ProcCommand kMapItemAnim111[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                       ProcCmdEnd()};
// This one and 181 stand alone, outside the runs of neighbouring numbers above.
const ProcCommand kMapItemAnim166[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                       ProcCmdEnd()};
const ProcCommand kMapItemAnim181[] = {ProcCmdCall(MapAnimStrikeImpact), ProcCmdSetRoutine(WaitMapHpBars),
                                       ProcCmdEnd()};

// NOT BUILT YET: the effect layers; they stay as they are.
void MapAnimEffectBlendSetup() {}

// NOT BUILT YET: the effect clean-up; only the blending is cleared.
void EndMapAnimEffect() { ClearBlendEffect(); }
