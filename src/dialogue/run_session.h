// Inside the run's face: what one session keeps. Only the dialogue's own files include
// this; front ends go through session.h.
#pragma once

#include "dialogue/session.h"
#include "run/run_state.h"

namespace scoredist {

struct run_session {
  run_io io;
  run_state st;
  awaited waiting = awaited::nothing;
  bool started = false;
  step_result ended;  // the result once the run has ended
};

}  // namespace scoredist
