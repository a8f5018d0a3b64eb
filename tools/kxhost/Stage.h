// The stages that kxhost reaches, each a line "@host STAGE" on its standard output, so that whoever waits for it can
// tell a host that never ran its own code from one that stopped inside it.
#pragma once

// In one write, straight to the handle, so that the line is out before the next step, whatever that step does.
void TellStage(const char* stage);
