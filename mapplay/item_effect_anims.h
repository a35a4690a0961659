// The map animations of staves, magic items and a few weapons: one script
// per item (the weapon animation table names them; items that look alike
// share one), and the set-up and clean-up that every effect shares.
#pragma once

#include "engine/core/proc.h"

extern const ProcCommand kMapItemAnim75[];
extern const ProcCommand kMapItemAnim76[];
extern const ProcCommand kMapItemAnim77[];
extern const ProcCommand kMapItemAnim78[];
extern const ProcCommand kMapItemAnim79[];
extern const ProcCommand kMapItemAnim80[];
extern const ProcCommand kMapItemAnim81[];
extern const ProcCommand kMapItemAnim82[];
extern const ProcCommand kMapItemAnim83[];
extern const ProcCommand kMapItemAnim84[];
extern const ProcCommand kMapItemAnim86[];
extern const ProcCommand kMapItemAnim87[];
extern const ProcCommand kMapItemAnim88[];
extern const ProcCommand kMapItemAnim89[];
extern const ProcCommand kMapItemAnim108[];
extern const ProcCommand kMapItemAnim109[];
extern const ProcCommand kMapItemAnim110[];
extern const ProcCommand kMapItemAnim111[];
extern const ProcCommand kMapItemAnim166[];
extern const ProcCommand kMapItemAnim181[];

// Layers and blending of background 2's effects.
void MapAnimEffectBlendSetup();
// Ends an effect: palette cycles, background 2, blending and windows.
void EndMapAnimEffect();
