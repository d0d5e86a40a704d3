#pragma once

#include "mascot/MascotMotion.h"

namespace sentora::mascot {

enum class CueKind { noNo, alarm };

// The figure's short body moves. All run on the stage that holds the whole figure except the arm
// wave, which runs on an arm. Every move started from the rest pose ends in it.
namespace reactions {

// A click plays these in turn: hop, spin, wobble, squash, nod, head shake.
inline constexpr int clickCount = 6;
// The click reaction at `index` modulo `clickCount`.
Action click(int index);
// The head shake for blocks, the hop then the wobble for an upload surge.
Action cue(CueKind kind);

enum class Arm { right, left };
// How far an arm swings up, in radians about z, and how much later the left one starts.
inline constexpr double armReach = 0.9;
inline constexpr double leftArmLag = 0.12;
// The wave of one arm after `delay` seconds.
Action armWave(Arm arm, double delay);

// Sliding into the sleeping pose (head tipped forward and aside, a little lower) and back.
Action fallAsleep();
Action wake();

}  // namespace reactions

}  // namespace sentora::mascot
