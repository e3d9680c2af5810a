#pragma once

// How far a damped spring let go at 0 has come towards 1 after `seconds`: `response` is the
// period of its undamped swing in seconds, `damping` the damping ratio (between 0 and 1: it
// overshoots a little, then settles on 1). 0 until it starts. Whatever springs (a dial's arc,
// the bubbles of a chart) moves by this one curve, so motion feels the same everywhere.
double springStep(double seconds, double response, double damping);
