#include "battleanim/mini_efx.h"

#include <iterator>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "battleanim/mini_unit_anim.h"
#include "data/mini_efx_data.h"
#include "engine/core/curves.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "port/core/firmware.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

Proc* gMiniEfxMainProc;    // the running effect's main process (Live: its background)
Proc* gMiniEfxColourProc;  // the palette cycling of Thunder and Live

constexpr int kEffectTree = 3;
constexpr uint32_t kBgTilesBase = 0x06000000;
constexpr uint32_t kObjTilesBase = 0x06010000;
constexpr int kTileBytes = 32;
constexpr uint16_t kTileMask = 0x3FF;
constexpr uint16_t kEffectSpritePriority = 0x800;  // priority 2
constexpr uint16_t kOamPriorityMask = 0x0C00;
constexpr int kOamPriorityShift = 10;
constexpr int kDefaultSpritePriority = 120;
// The near-distance places of the right and left unit animations, from
// which the effect background's scroll is measured.
constexpr int kRightUnitX = 148;
constexpr int kLeftUnitX = 92;
constexpr int kUnitBaseY = 88;
constexpr int kThunderColumn = 30;
constexpr int kThunderColumns = 2;
constexpr int kThunderRows = 20;
constexpr int kThunderTileFirst = 31;
constexpr int kThunderTileSecond = 80;

struct MiniEfxMain {
  MiniEfxConfig config;  // the screen's loan as it was at the start
  const MiniEfxKindRow* row;
  AnimInstance* anim;
  int16_t counter;
  Proc* obj2;  // Mistyrain's second sprite
};

struct MiniEfxPartProc {
  MiniEfxConfig config;
  const MiniEfxPartHeader* part;  // null for Mistyrain's own sprites
  AnimInstance* sprite;
  int16_t timer;
  int32_t frameIndex;
  uint8_t finished;  // a background that reached its end marker
};

MiniEfxMain* MainOf(Proc* proc) { return ProcUserArea<MiniEfxMain>(proc); }
MiniEfxPartProc* PartOf(Proc* proc) { return ProcUserArea<MiniEfxPartProc>(proc); }

template <typename T>
const T& Described(const MiniEfxPartProc* p) {
  return *reinterpret_cast<const T*>(p->part);
}

// ---- The loan: the effect display resources pointed at the screen's ----

bool gLoanLogged;

// Points the effect loaders at the screen's background, buffers and tiles;
// false, with the battle's set kept, when the screen lent no buffers.
bool Borrow(const MiniEfxConfig& c) {
  if (!c.bgMap || !c.bgGfx || !c.mapBuffer || !c.objGfx) {
    if (!gLoanLogged) {
      LogWarning("mini spell effect: the screen lent no buffers; the effect draws nothing");
      gLoanLogged = true;
    }
    return false;
  }
  const uint16_t bgTile = c.bgTile & kTileMask;
  const uint16_t objTile = c.objTile & kTileMask;
  EfxResources loan = {};
  loan.bg = static_cast<uint8_t>(c.bg & 3);
  loan.bgPalette = static_cast<uint8_t>(c.bgPalette & 15);
  loan.objPalette = static_cast<uint8_t>(c.objPalette & 15);
  loan.bgTileBase = c.bgTile;
  loan.oamBase = static_cast<uint16_t>(loan.objPalette << 12 | objTile | kEffectSpritePriority);
  loan.bgMap = c.bgMap;
  loan.bgTiles = ConsoleAddress<uint8_t>(kBgTilesBase + kTileBytes * bgTile);
  loan.objTiles = ConsoleAddress<uint8_t>(kObjTilesBase + kTileBytes * objTile);
  loan.bgGfxBuffer = c.bgGfx;
  loan.bgTileBuffer = c.mapBuffer;
  loan.objGfxBuffer = c.objGfx;
  loan.bgGfxCapacity = kMiniEfxBgGfxBytes;
  loan.bgTileCapacity = kMiniEfxMapBufferBytes;
  loan.objGfxCapacity = kMiniEfxObjGfxBytes;
  BorrowEfxResources(loan);
  return true;
}

void GiveBack() { UseBattleEfxResources(); }

// Sprite tiles only where the whole 4 KB fits the sprite video memory.
void LoadObjGfx(uint32_t gfx) {
  if (ConsoleBytesToRegionEnd(CurrentEfxResources().objTiles) >= kMiniEfxObjGfxBytes) {
    LoadEfxObjGfx(gfx, kMiniEfxObjGfxBytes);
  }
}

void SetSpritePriority(AnimInstance* sprite, int priority) {
  sprite->oamBase =
      static_cast<uint16_t>((sprite->oamBase & ~kOamPriorityMask) | (priority << kOamPriorityShift));
}

AnimInstance* CreateSprite(const AnimInstance* anim, uint32_t script, uint32_t palette, uint32_t gfx,
                           int priority) {
  const uint32_t scripts[4] = {script, script, script, script};
  if (palette) LoadEfxObjPalette(palette, kPaletteBytes);
  if (gfx) LoadObjGfx(gfx);
  return CreateEfxObjAnimFrom(anim, scripts, priority);
}

void DropSprite(MiniEfxPartProc* p) {
  if (p->sprite) DeleteAnim(p->sprite);
  p->sprite = nullptr;
}

// ---- Backgrounds ----

void StartBgPart(MiniEfxPartProc* p, const MiniEfxBgPart& d, const AnimInstance* anim) {
  const MiniEfxConfig& c = p->config;
  if (Borrow(c)) {
    const uint32_t palette = d.palette ? d.palette : d.framePalettes ? d.framePalettes[0] : 0;
    const uint32_t gfx = d.gfx ? d.gfx : d.frameGfx ? d.frameGfx[0] : 0;
    if (palette) LoadEfxBgPalette(palette, kPaletteBytes);
    if (gfx) LoadEfxBgGfx(gfx, kMiniEfxBgGfxBytes);
    GiveBack();
  }
  if (c.hook) c.hook();
  const bool right = IsAnimOnRight(anim) != 0;
  const int x = anim ? anim->x : 0, y = anim ? anim->y : 0;
  const int sx = right ? kRightUnitX - x : x - kLeftUnitX;
  SetBgScroll(c.bg & 3, sx - c.bgX, kUnitBaseY - (y + c.bgY));
  if (d.sideShift) {
    BgOffsetShadow& bg1 = gDisplayRegisterShadow.bgOffset[1];
    bg1.x = static_cast<uint16_t>(bg1.x + (right ? -4 : 4));
    bg1.y = static_cast<uint16_t>(bg1.y + 8);
  }
  if (d.blend) SetBlendEffect(kBlendAlpha, d.blendFirst, d.blendSecond, 0);
}

void ClearBgPart(MiniEfxPartProc* p) {
  if (Borrow(p->config)) {
    ClearEfxBgMap();
    GiveBack();
  }
  RestoreEfxBlend();
}

void ShowBgFrame(MiniEfxPartProc* p, const MiniEfxBgPart& d, uint16_t v) {
  const MiniEfxConfig& c = p->config;
  if (Borrow(c)) {
    if (d.frameGfx) LoadEfxBgGfx(d.frameGfx[v], kMiniEfxBgGfxBytes);
    if (d.framePalettes) LoadEfxBgPalette(d.framePalettes[v], kPaletteBytes);
    LoadEfxTilemapForSide(!d.mirrored, d.maps[v], d.maps[v]);
    if (d.thunderColumns) {
      const int tile = v == 0 ? c.bgTile + kThunderTileFirst : v == 1 ? c.bgTile + kThunderTileSecond : 0;
      FillTilemapRect(c.bgMap + kThunderColumn, kThunderColumns, kThunderRows, c.bgPalette, tile);
    }
    GiveBack();
  }
  // These go to the battle's effect palette bank whatever the loan.
  for (int i = 0; i < d.valuePaletteCount; ++i) {
    if (d.valuePalettes[i].value == v) LoadEfxBgPalette(d.valuePalettes[i].palette, kPaletteBytes);
  }
}

void StepBgPart(Proc* proc, MiniEfxPartProc* p) {
  const MiniEfxBgPart& d = Described<MiniEfxBgPart>(p);
  const uint16_t v = StepEfxFrameTable(&p->timer, &p->frameIndex, d.frames);
  if (v == EFX_FRAME_END) {
    ClearBgPart(p);
    p->finished = 1;
    ProcTerminate(proc);
    return;
  }
  if (v < kEfxFrameMarkers) ShowBgFrame(p, d, v);
}

// ---- Palette cycling ----

void StepColourPart(Proc* proc, MiniEfxPartProc* p) {
  const MiniEfxColourPart& d = Described<MiniEfxColourPart>(p);
  const uint16_t v = StepEfxFrameTable(&p->timer, &p->frameIndex, d.frames);
  if (v == EFX_FRAME_END) {
    ProcTerminate(proc);  // its end forgets the colour pointer
    return;
  }
  if (v >= kEfxFrameMarkers) return;
  const uint16_t* colors =
      RomData<uint16_t>(d.strip + kPaletteBytes * static_cast<uint32_t>(v), kPaletteBytes);
  if (colors) LoadPaletteData(colors, (p->config.bgPalette & 15) * kPaletteBytes, kPaletteBytes);
}

// ---- Sprites ----

void StartSpritePart(MiniEfxPartProc* p, const MiniEfxSpritePart& d, const AnimInstance* anim) {
  if (!Borrow(p->config)) return;  // no sprite: the part keeps its time
  p->sprite =
      CreateSprite(anim, d.script, d.palette, d.gfx, d.priority ? d.priority : kDefaultSpritePriority);
  GiveBack();
  if (!p->sprite) return;
  const bool right = IsAnimOnRight(anim) != 0;
  const int objX = d.addObjOffset ? p->config.objX : 0, objY = d.addObjOffset ? p->config.objY : 0;
  p->sprite->x = static_cast<int16_t>((anim ? anim->x : 0) + (right ? d.dxRight : d.dxLeft) + objX);
  p->sprite->y = static_cast<int16_t>((anim ? anim->y : 0) + d.dy + objY);
  if (d.attrPriority) SetSpritePriority(p->sprite, d.attrPriority - 1);
}

void StepSpritePart(Proc* proc, MiniEfxPartProc* p) {
  p->timer = static_cast<int16_t>(p->timer + 1);
  if (p->timer < Described<MiniEfxSpritePart>(p).lifetime) return;
  DropSprite(p);
  ProcTerminate(proc);
}

// ---- Blend ramps ----

void StepAlphaPart(Proc* proc, MiniEfxPartProc* p) {
  const MiniEfxAlphaPart& d = Described<MiniEfxAlphaPart>(p);
  const int step = p->timer - d.delay;
  p->timer = static_cast<int16_t>(p->timer + 1);
  if (step < 0) return;
  SetBlendEffect(kBlendAlpha, Interpolate(kCurveLinear, d.from, d.to, step, d.steps), kBlendWeightMax, 0);
  if (step >= d.steps) ProcTerminate(proc);
}

// ---- Starting parts ----

Proc* StartPart(const MiniEfxPartHeader* part, Proc* main, AnimInstance* anim, const MiniEfxConfig& config) {
  Proc* proc = part->underMain ? ProcTrySpawn(part->script.commands, main)
                               : ProcTrySpawn(part->script.commands, kEffectTree);
  if (!proc) return nullptr;
  if (part->tag) ProcSetTag(proc, part->tag);
  MiniEfxPartProc* p = PartOf(proc);
  *p = {};
  p->config = config;
  p->part = part;
  switch (part->kind) {
    case kMiniEfxBgPart: {
      const MiniEfxBgPart& d = Described<MiniEfxBgPart>(p);
      if (d.recordAsMain) gMiniEfxMainProc = proc;
      StartBgPart(p, d, anim);
      break;
    }
    case kMiniEfxColourPart: gMiniEfxColourProc = proc; break;
    case kMiniEfxSpritePart: StartSpritePart(p, Described<MiniEfxSpritePart>(p), anim); break;
    case kMiniEfxAlphaPart: break;
  }
  return proc;
}

// ---- Mistyrain's own sprites ----

void StepMistyrainObj(Proc* proc) {
  MiniEfxPartProc* p = PartOf(proc);
  p->timer = static_cast<int16_t>(p->timer + 1);
  for (const MiniEfxScriptSwap& swap : kMiniMistyrainObjSwapRows) {
    if (swap.frame != p->timer || swap.frame == 0) continue;
    if (!swap.script) {
      DropSprite(p);
      ProcTerminate(proc);
      return;
    }
    const uint32_t* script = RomData<uint32_t>(swap.script, 4);
    if (p->sprite && script) {
      p->sprite->pc = p->sprite->loopStart = script;
      p->sprite->timer = 0;
    }
    if (Borrow(p->config)) {
      LoadEfxObjPalette(kMiniMistyrainObjPalette, kPaletteBytes);
      LoadObjGfx(swap.gfx);
      GiveBack();
    }
  }
}

constexpr ProcCommand kMistyrainObjScript[] = {
    ProcCmdName("efxopMistyrainOBJ"),
    ProcCmdSetOnEnd(MiniEfxPartOnEnd),
    ProcCmdSetRoutine(StepMistyrainObj),
    ProcCmdEnd(),
};

void StepMistyrainObj2(Proc* proc) {
  MiniEfxPartProc* p = PartOf(proc);
  p->timer = static_cast<int16_t>(p->timer + 1);
  const int since = p->timer - kMiniMistyrainObj2First;
  if (since < 0 || since % kMiniMistyrainObj2Period != 0 || !p->sprite) return;
  if (const uint32_t* script = RomData<uint32_t>(kMiniMistyrainObj2Restart, 4)) {
    p->sprite->pc = p->sprite->loopStart = script;
    p->sprite->timer = 0;
  }
}

constexpr ProcCommand kMistyrainObj2Script[] = {
    ProcCmdName("efxopMistyrainOBJ2"),
    ProcCmdSetOnEnd(MiniEfxPartOnEnd),
    ProcCmdSetRoutine(StepMistyrainObj2),
    ProcCmdEnd(),
};

Proc* StartMistyrainSprite(Proc* main, const ProcCommand* script, uint32_t first, uint32_t palette,
                           uint32_t gfx, int dx, int dy, int priority) {
  MiniEfxMain* m = MainOf(main);
  Proc* proc = ProcTrySpawn(script, main);
  if (!proc) return nullptr;
  MiniEfxPartProc* p = PartOf(proc);
  *p = {};
  p->config = m->config;
  if (Borrow(p->config)) {
    p->sprite = CreateSprite(m->anim, first, palette, gfx, priority);
    GiveBack();
  }
  if (p->sprite && m->anim) {
    p->sprite->x = static_cast<int16_t>(m->anim->x + dx);
    p->sprite->y = static_cast<int16_t>(m->anim->y + dy);
  }
  return proc;
}

void RunMistyrainTimeline(Proc* proc) {
  MiniEfxMain* m = MainOf(proc);
  switch (m->counter) {
    case 0: StartPart(&kMiniMistyrainBg1.header, proc, m->anim, m->config); break;
    case kMiniMistyrainObjFrame: {
      const MiniEfxScriptSwap& first = kMiniMistyrainObjSwapRows[0];
      StartMistyrainSprite(proc, kMistyrainObjScript, first.script, kMiniMistyrainObjPalette, first.gfx, 0, 0,
                           kDefaultSpritePriority);
      break;
    }
    case kMiniMistyrainObj2Frame:
      m->obj2 = StartMistyrainSprite(proc, kMistyrainObj2Script, kMiniMistyrainObj2Script, 0, 0,
                                     kMiniMistyrainObj2X, kMiniMistyrainObj2Y, kMiniMistyrainObj2Priority);
      break;
    case kMiniMistyrainBg2Frame: StartPart(&kMiniMistyrainBg2.header, proc, m->anim, m->config); break;
    case kMiniMistyrainStopFrame:
      if (m->obj2 && ProcIsLive(m->obj2) && m->obj2->scriptStart == kMistyrainObj2Script)
        ProcTerminate(m->obj2);
      m->obj2 = nullptr;
      ProcStopRoutine(proc);
      return;
    default: break;
  }
  ++m->counter;
}

// ---- Main processes ----

void EndMainProc(Proc*) { EndMiniEfxProc(); }

void ForgetMainProc(Proc* proc) {
  if (gMiniEfxMainProc == proc) gMiniEfxMainProc = nullptr;
}

void StartDelayedPart(Proc* proc) {
  MiniEfxMain* m = MainOf(proc);
  if (m->row->delayed) StartPart(m->row->delayed, proc, m->anim, m->config);
}

constexpr ProcCommand kEfxopFireScript[] = {
    ProcCmdName("efxopFire"),
    ProcCmdSetOnEnd(ForgetMainProc),
    ProcCmdSleep(kMiniEfxShortLife),
    ProcCmdCall(EndMainProc),
    ProcCmdEnd(),
};
constexpr ProcCommand kEfxopThunderScript[] = {
    ProcCmdName("efxopThunder"),
    ProcCmdSetOnEnd(ForgetMainProc),
    ProcCmdSleep(kMiniEfxShortLife),
    ProcCmdCall(EndMainProc),
    ProcCmdEnd(),
};
constexpr ProcCommand kEfxopLiveScript[] = {
    ProcCmdName("efxopLive"),
    ProcCmdSetOnEnd(ForgetMainProc),
    ProcCmdSleep(kMiniEfxLiveLife),
    ProcCmdCall(EndMainProc),
    ProcCmdEnd(),
};
constexpr ProcCommand kEfxopLightningScript[] = {
    ProcCmdName("efxopLightning"),
    ProcCmdSetOnEnd(ForgetMainProc),
    ProcCmdSleep(kMiniEfxShortLife),
    ProcCmdCall(EndMainProc),
    ProcCmdEnd(),
};
constexpr ProcCommand kEfxopMistyrainScript[] = {
    ProcCmdName("efxopMistyrain"),
    ProcCmdSetOnEnd(ForgetMainProc),
    ProcCmdSetRoutine(RunMistyrainTimeline),
    ProcCmdSleep(kMiniEfxMistyrainTail),
    ProcCmdCall(EndMainProc),
    ProcCmdEnd(),
};
constexpr ProcCommand kEfxopMyrrhScript[] = {
    ProcCmdName("efxopMyrrh"),
    ProcCmdSetOnEnd(ForgetMainProc),
    ProcCmdSleep(kMiniEfxShortLife),
    ProcCmdCall(EndMainProc),
    ProcCmdEnd(),
};
// The two effects whose scripts carry no name.
constexpr ProcCommand kMiniEfxKind7Script[] = {
    ProcCmdSetOnEnd(ForgetMainProc), ProcCmdSleep(kMiniEfxKind7Wait), ProcCmdCall(StartDelayedPart),
    ProcCmdSleep(kMiniEfxKind7Tail), ProcCmdCall(EndMainProc),        ProcCmdEnd(),
};
constexpr ProcCommand kMiniEfxKind8Script[] = {
    ProcCmdSetOnEnd(ForgetMainProc), ProcCmdSleep(kMiniEfxKind8Wait), ProcCmdCall(StartDelayedPart),
    ProcCmdSleep(kMiniEfxKind8Tail), ProcCmdCall(EndMainProc),        ProcCmdEnd(),
};

Proc* StartMiniEfxMain(const ProcCommand* script, int kind, AnimInstance* anim) {
  const MiniUnitAnim* mini = MiniUnitAnimOf(anim);
  if (!mini) return nullptr;
  Proc* main = ProcTrySpawn(script, kEffectTree);
  if (!main) return nullptr;
  MiniEfxMain* m = MainOf(main);
  *m = {};
  m->config = mini->efxConfig;
  m->row = &kMiniEfxKindRows[kind];
  m->anim = anim;
  if (m->row->recordMain) gMiniEfxMainProc = main;
  if (m->row->liveBlend) SetBlendEffect(kBlendAlpha, 0, kBlendWeightMax, 0);
  for (const MiniEfxPartHeader* part : m->row->parts) {
    if (!part) break;
    StartPart(part, main, anim, m->config);
  }
  return main;
}

// Myrrh: the second palette of the winged form's animation into sprite banks 2 and 3.
void LoadMyrrhPalettes() {
  const uint8_t* packed = gBattleAnimEntries[kMiniMyrrhAnim].palettes;
  if (!packed) return;
  const size_t readable = ConsoleBytesToRegionEnd(packed);
  uint8_t unpacked[kBattlePaletteBufferBytes] = {};
  if (readable < 4 || !DecompressWithin(packed, readable, unpacked, sizeof unpacked)) return;
  const uint8_t* second = unpacked + kMiniMyrrhPaletteIndex * kPaletteBytes;
  for (int bank : kMiniMyrrhBanks)
    LoadPaletteData(second, (kFirstSpritePalette + bank) * kPaletteBytes, kPaletteBytes);
}

void StartMiniEfxNone(AnimInstance*) {}
void StartEfxopFire(AnimInstance* anim) { StartMiniEfxMain(kEfxopFireScript, 1, anim); }
void StartEfxopThunder(AnimInstance* anim) { StartMiniEfxMain(kEfxopThunderScript, 2, anim); }
void StartEfxopLive(AnimInstance* anim) { StartMiniEfxMain(kEfxopLiveScript, 3, anim); }
void StartEfxopLightning(AnimInstance* anim) { StartMiniEfxMain(kEfxopLightningScript, 4, anim); }
void StartEfxopMistyrain(AnimInstance* anim) { StartMiniEfxMain(kEfxopMistyrainScript, 5, anim); }
void StartEfxopMyrrh(AnimInstance* anim) {
  if (StartMiniEfxMain(kEfxopMyrrhScript, 6, anim)) LoadMyrrhPalettes();
}
void StartMiniEfxKind7(AnimInstance* anim) { StartMiniEfxMain(kMiniEfxKind7Script, 7, anim); }
void StartMiniEfxKind8(AnimInstance* anim) { StartMiniEfxMain(kMiniEfxKind8Script, 8, anim); }

using MiniEfxStarter = void (*)(AnimInstance* anim);
constexpr MiniEfxStarter kMiniEfxStarterTable[] = {
    StartMiniEfxNone,     // 0
    StartEfxopFire,       // 1
    StartEfxopThunder,    // 2
    StartEfxopLive,       // 3
    StartEfxopLightning,  // 4
    StartEfxopMistyrain,  // 5
    StartEfxopMyrrh,      // 6
    StartMiniEfxKind7,    // 7
    StartMiniEfxKind8,    // 8
};
static_assert(std::size(kMiniEfxStarterTable) == kMiniEfxKinds);

}  // namespace

void MiniEfxPartOnEnd(Proc* proc) {
  MiniEfxPartProc* p = PartOf(proc);
  // A background ended with its effect before its end marker still takes
  // its picture away.
  if (p->part && p->part->kind == kMiniEfxBgPart && !p->finished) ClearBgPart(p);
  DropSprite(p);
  if (gMiniEfxMainProc == proc) gMiniEfxMainProc = nullptr;
  if (gMiniEfxColourProc == proc) gMiniEfxColourProc = nullptr;
}

void MiniEfxPartStep(Proc* proc) {
  MiniEfxPartProc* p = PartOf(proc);
  switch (p->part->kind) {
    case kMiniEfxBgPart: StepBgPart(proc, p); break;
    case kMiniEfxColourPart: StepColourPart(proc, p); break;
    case kMiniEfxSpritePart: StepSpritePart(proc, p); break;
    case kMiniEfxAlphaPart: StepAlphaPart(proc, p); break;
  }
}

void StartMiniEfxByIndex(AnimInstance* anim) {
  const MiniUnitAnim* mini = MiniUnitAnimOf(anim);
  if (!mini) return;
  // Kept: a screen's kind past the table starts nothing.
  const uint16_t kind = mini->efxConfig.kind;
  if (kind >= kMiniEfxKinds) return;
  kMiniEfxStarterTable[kind](anim);
}

void EndMiniEfxProc() {
  Proc* proc = gMiniEfxMainProc;
  gMiniEfxMainProc = nullptr;
  if (proc && ProcIsLive(proc)) ProcTerminate(proc);
}

void EndMiniEfx() {
  Proc* proc = gMiniEfxColourProc;
  gMiniEfxColourProc = nullptr;
  if (proc && ProcIsLive(proc)) ProcTerminate(proc);
}

void ClearMiniEfxPointers() {
  gMiniEfxMainProc = nullptr;
  gMiniEfxColourProc = nullptr;
}

Proc* MiniEfxMainProc() { return gMiniEfxMainProc; }
Proc* MiniEfxColourProc() { return gMiniEfxColourProc; }
