#pragma once
// Draws the 3D display's scene with OpenGL 3.3 core in whatever context is
// current: the view's window, an off-screen framebuffer for copy and print,
// the tests and the benchmark. One small program serves every primitive:
// per-vertex colours with flat varyings (the provoking last vertex colours a
// segment or a quad), the height colour per fragment for the contour quads
// that are cut into cells, and one fixed colour for the grid.

#include <QColor>
#include <QImage>
#include <QMatrix4x4>
#include <QOpenGLExtraFunctions>
#include <QSize>
#include <QSurfaceFormat>
#include <cstdint>
#include <memory>

#include "view/ThreeD.h"

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLShaderProgram;
class QPainter;

namespace corv::ui {

// What the view keeps of its camera (not saved).
struct ThreeDCamera {
  float rotate_x = 10;
  float rotate_y = -15;
  bool perspective = false;  // 3D PROJECTION TYPE 1
  bool print = false;        // the print camera: wider view, nearer scene
};

// Projection, the scene moved away from the viewer, then turned about x and
// then about y.
QMatrix4x4 SceneMatrix(const ThreeDCamera& camera, int width, int height);

// A colour value with red in the low byte, then green, then blue.
QColor BackColour(int32_t value);
int32_t BackColourValue(const QColor& colour);

// 32-bit RGBA with depth and double buffering, GL 3.3 core (not forward
// compatible, so that lines may be wider than one pixel).
QSurfaceFormat ThreeDSurfaceFormat();

// 3D HARDWARE off: Mesa is asked for its software renderer. Mesa reads the
// request when it loads its driver, so it holds from the program's first
// OpenGL window on.
void RequestSoftwareRenderer(bool software);

// Whether an OpenGL 3.3 context can be had at all (probed once).
bool OpenGlAvailable();

class ThreeDRenderer : protected QOpenGLExtraFunctions {
 public:
  ThreeDRenderer();
  ~ThreeDRenderer();
  ThreeDRenderer(const ThreeDRenderer&) = delete;
  ThreeDRenderer& operator=(const ThreeDRenderer&) = delete;

  // In the current context; false when the program does not build.
  bool Initialize();
  bool initialized() const { return program_ != nullptr; }
  // Frees the GL objects; the context they were made in must be current.
  void Release();

  // Copies the scene into the buffers.
  void Upload(const view::SceneGeometry& scene);
  // Clears to `background` and draws into the bound framebuffer.
  void Draw(const QMatrix4x4& matrix, const QColor& background, float line_width, int width,
            int height);

 private:
  void DrawIndexed(GLenum mode, size_t offset, size_t count);

  std::unique_ptr<QOpenGLShaderProgram> program_;
  GLuint vao_points_ = 0, vao_extra_ = 0;
  GLuint vbo_points_ = 0, vbo_extra_ = 0, ibo_ = 0;
  // Ranges of the index buffer and of the extra vertices.
  size_t trace_lines_ = 0, flat_quads_ = 0, height_quads_ = 0, grid_lines_ = 0;
  size_t triangles_ = 0, lines_ = 0;
  int loc_matrix_ = -1, loc_lift_ = -1, loc_mode_ = -1, loc_colour_ = -1;
};

// The labels in grey at their projected anchor points; `font_scale`
// enlarges the interface font for bigger pictures.
void DrawLabels(QPainter& painter, const view::SceneGeometry& scene, const QMatrix4x4& matrix,
                QSize size, double font_scale);

// Draws the scene into an off-screen framebuffer of `size` and returns the
// picture with its labels; null when no framebuffer can be had. A context
// must be current and `renderer` initialised in it.
QImage RenderToImage(ThreeDRenderer& renderer, const view::SceneGeometry& scene, QSize size,
                     const ThreeDCamera& camera, const QColor& background, float line_width,
                     double font_scale);

// A context of its own on an off-screen surface, for drawing without a
// window (tests, the benchmark).
class OffscreenThreeD {
 public:
  OffscreenThreeD();
  ~OffscreenThreeD();
  // False when no context could be had.
  bool ok() const { return ok_; }
  QImage Render(const view::SceneGeometry& scene, QSize size, const ThreeDCamera& camera,
                const QColor& background, float line_width = 1);

 private:
  std::unique_ptr<QOpenGLContext> context_;
  std::unique_ptr<QOffscreenSurface> surface_;
  std::unique_ptr<ThreeDRenderer> renderer_;
  bool ok_ = false;
};

}  // namespace corv::ui
