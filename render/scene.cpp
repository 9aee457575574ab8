#include "render/scene.h"

#include "platform/win32.h"  // before <GL/gl.h>: on Windows it defines what gl.h needs

#include <GL/gl.h>

float zoom = 0.8f;
float pan = 1.2f;
int windowWidth = 0;
int windowHeight = 0;

float light1Position[4] = {0.0f, 0.0f, 0.4f, 0.0f};
float light2Position[4] = {-1.0f, 100.0f, 10.0f, 1.0f};

namespace {

// The pan shift acts on normalised device coordinates (it is multiplied in
// before the orthographic matrix), so it does not depend on zoom.
constexpr double kPanFactor = -0.6;
constexpr double kOrthoNear = 0.0;
constexpr double kOrthoFar = 10.0;

// The drawing plane z = 0 sits this far in front of the viewer.
constexpr float kViewDistance = -2.5f;

const float kLight1Ambient[4] = {0.5f, 0.35f, 0.1f, 1.0f};
const float kLight1Diffuse[4] = {0.9f, 0.6f, 0.3f, 1.0f};
const float kLight1Specular[4] = {0.7f, 0.5f, 0.65f, 1.0f};
const float kLight2Ambient[4] = {0.2f, 0.2f, 0.1f, 1.0f};
const float kLight2Diffuse[4] = {0.2f, 0.2f, 0.1f, 1.0f};
const float kLight2Specular[4] = {0.35f, 0.35f, 0.35f, 1.0f};

const float kSunAmbient[4] = {0.55f, 0.55f, 0.05f, 1.0f};
const float kSunDiffuse[4] = {0.7f, 0.7f, 0.3f, 0.6f};
const float kSunSpecular[4] = {0.35f, 0.35f, 0.15f, 1.0f};
const float kPlanetAmbient[4] = {0.5f, 0.3f, 0.01f, 1.0f};
const float kPlanetDiffuse[4] = {0.8f, 0.4f, 0.5f, 0.6f};
const float kPlanetSpecular[4] = {0.63f, 0.6f, 0.25f, 1.0f};
constexpr float kShininess = 40.0f;

void ConfigureLight(GLenum light, const float position[4], const float ambient[4],
                    const float diffuse[4], const float specular[4])
{
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, specular);
    glEnable(light);
}

void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4])
{
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, kShininess);
}

}  // namespace

void SetProjection()
{
    // The window is square, so the ratio is 1 in practice; a zero height (no
    // size set yet) would divide by zero, and is taken as a square too.
    const float aspect = windowHeight != 0
        ? static_cast<float>(double(windowWidth) / double(windowHeight))
        : 1.0f;

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(static_cast<float>(kPanFactor * double(pan)), 0.0f, 0.0f);

    // Bounds stay in double: formed from the float zoom and aspect, not rounded.
    // A negative zoom swaps the bounds (the picture turns through 180 degrees);
    // a zoom of 0 gives empty bounds, which OpenGL refuses, leaving the shift
    // alone as the projection.
    const double halfHeight = 2.0 * double(zoom);
    const double halfWidth = halfHeight * double(aspect);
    glOrtho(-halfWidth, halfWidth, -halfHeight, halfHeight, kOrthoNear, kOrthoFar);

    glMatrixMode(GL_MODELVIEW);
}

void InitScene()
{
    SetProjection();
    // The model-view matrix is the identity here; this offset stays for the
    // whole run, and every later light position is taken through it.
    glTranslatef(0.0f, 0.0f, kViewDistance);

    ConfigureLight(GL_LIGHT1, light1Position, kLight1Ambient, kLight1Diffuse, kLight1Specular);
    ConfigureLight(GL_LIGHT2, light2Position, kLight2Ambient, kLight2Diffuse, kLight2Specular);
    // GL_LIGHTING stays off: the frame switches it on around the spheres only.
}

void SetSunMaterial()
{
    SetMaterial(kSunAmbient, kSunDiffuse, kSunSpecular);
}

void SetPlanetMaterial()
{
    SetMaterial(kPlanetAmbient, kPlanetDiffuse, kPlanetSpecular);
}
