#pragma once

// The colour a screen's rule asks for, named by meaning. The rules stay free of the interface
// library; the view turns a tone into the theme's colour (toneColor in screens/ToneColor.h).
enum class Tone {
    accent,
    success,
    warning,
    danger,
    secondary,
};
