/*
 * Resets the single light to its defaults and pushes it to GL light 0, through the same three
 * functions that push ambient, diffuse or position alone.
 */
#include "render/light_gl.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "render/light_settings.h"

namespace vorpel {

void InitLights(LightSettings& light) {
    glEnable(GL_LIGHTING);
    GLUquadric* quadric = light.markerQuadric;
    if (quadric == nullptr) {
        quadric = gluNewQuadric();
    }
    if (quadric != nullptr) {
        gluQuadricNormals(quadric, GLU_NONE);
        gluQuadricDrawStyle(quadric, GLU_FILL);
    }
    // Assigning the defaults nulls the quadric pointer, so it is held in a local and put back.
    light = LightSettings{};
    light.markerQuadric = quadric;
    // GL transforms a light position by the modelview matrix current at the call; identity makes
    // it an eye-space direction.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GiveLightAmbient(light);
    GiveLightDiffuse(light);
    GiveLightPosition(light);
    glEnable(GL_LIGHT0);
}

void GiveLightPosition(const LightSettings& light) {
    const float position[4] = {light.position[0], light.position[1], light.position[2], 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
}

void GiveLightDiffuse(const LightSettings& light) {
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light.diffuse);
}

void GiveLightAmbient(const LightSettings& light) {
    glLightfv(GL_LIGHT0, GL_AMBIENT, light.ambient);
}

}  // namespace vorpel
