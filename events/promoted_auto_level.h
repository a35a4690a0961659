// How many average-growth levels a promoted unit gets on top of its level
// when it is created auto-levelled.
#pragma once

int PromotedAutoLevelCount();
