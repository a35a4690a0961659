// The link arena: battles between players' armies on one map.
#pragma once

bool IsLinkArenaMode();  // the battle map runs a link-arena match
