#pragma once
// The single light given to GL light 0.

namespace vorpel {

struct LightSettings;

// Enables lighting, makes the marker quadric (replacing one made before),
// gives light the defaults, hands ambient, diffuse and position to light 0
// under an identity modelview matrix and enables light 0.
void InitLights(LightSettings& light);

// GL light 0's position from light, with w = 0 (a directional light).
void GiveLightPosition(const LightSettings& light);
void GiveLightDiffuse(const LightSettings& light);
void GiveLightAmbient(const LightSettings& light);

}  // namespace vorpel
