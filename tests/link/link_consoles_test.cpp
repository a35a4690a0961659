// Two whole consoles in one program: what a copy of the live console leaves
// out (the other console and every console's link records) is kept and put
// back whole, so that a walk started again from a copy finds both consoles
// where they were.
#include "tests/harness/link_consoles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "link/link_arena_state.h"
#include "link/link_packets.h"
#include "link/serial_link.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"

namespace {

class LinkConsolesTest : public ConsoleTest {};

// Each change made after the keeping, and what it must read again once
// the kept bytes are put back.
TEST_F(LinkConsolesTest, TheOtherConsoleAndTheLinkRecordsComeBackAsKept) {
  LinkConsoles consoles(2);
  consoles.Enter(1);
  gLinkArena.rulesByte = 3;  // the second console's own state
  consoles.Leave();
  consoles.Enter(0);
  const std::vector<uint8_t> kept = consoles.KeepOthers();
  // Then the second console and both link records move on.
  consoles.Leave();
  consoles.Enter(1);
  gLinkArena.rulesByte = 5;
  consoles.Leave();
  consoles.Enter(0);
  consoles.Rig().State(0).ownId = 7;
  consoles.Rig().State(1).ownId = 6;
  consoles.Rig().Rings(1).sendWrite = 9;
  consoles.Rig().Driver(0).handshakePhase = 2;
  consoles.PutOthers(kept);
  EXPECT_EQ(consoles.Rig().State(0).ownId, 0);
  EXPECT_EQ(consoles.Rig().State(1).ownId, 1);
  EXPECT_EQ(consoles.Rig().Rings(1).sendWrite, 0);
  EXPECT_EQ(consoles.Rig().Driver(0).handshakePhase, 0);
  consoles.Leave();
  consoles.Enter(1);
  EXPECT_EQ(gLinkArena.rulesByte, 3);
  consoles.Leave();
}

}  // namespace
