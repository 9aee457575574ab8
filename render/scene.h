// How the scene is seen and lit: the orthographic projection from the view
// state, the model-view offset, two lights and the two sphere materials.
#pragma once

// View state. zoom: half the visible height is 2 * zoom drawing units.
// pan: the picture moves left by 0.6 * pan in normalised device coordinates.
// windowWidth, windowHeight: outer size of the main window in pixels, set by
// the program entry before the window is created; their ratio is the aspect
// ratio of the projection.
extern float zoom;
extern float pan;
extern int windowWidth;
extern int windowHeight;

// Light positions (x, y, z, w), sent by InitScene and again in every frame.
// Light 1 is directional from the viewer's side, light 2 positional far above.
extern float light1Position[4];
extern float light2Position[4];

// Replaces the projection matrix from zoom, pan and the window's proportions
// and leaves GL_MODELVIEW as the current matrix mode; the model-view matrix is
// not touched. A zero windowHeight is taken as aspect ratio 1.
void SetProjection();

// Once per rendering context: the projection, the model-view offset of -2.5
// along z, two-sided lighting, lights 1 and 2 configured and enabled. Lighting
// itself stays disabled.
void InitScene();

// Material of the attracting centre's sphere (front and back faces).
void SetSunMaterial();

// Material of the orbiting body's sphere (front and back faces).
void SetPlanetMaterial();
