// The built-in noise profile of the noise remover: ln(noise power) per bin of a 2048-point frame.
#pragma once

constexpr int kNoiseProfileEntries = 1024;

// The 1024 entries; built once, never freed.
const float* BuiltInNoiseProfile();
