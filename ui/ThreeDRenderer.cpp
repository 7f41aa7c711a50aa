/*
 * Turns a prepared scene into a picture in two passes: geometry through one shader program, then
 * text labels through QPainter with the same matrix. ThreeDRenderer needs Initialize, then Upload,
 * then Draw, with one context current throughout; Upload records how many indices and vertices it
 * stored, and Draw uses those counts as offsets. RenderToImage joins both passes on a framebuffer
 * object, and OffscreenThreeD wraps it with a context of its own. SceneMatrix is the one source of
 * the camera transform, which keeps labels and geometry aligned.
 */
#include "ui/ThreeDRenderer.h"

#include <QFont>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QPainter>
#include <QVector4D>
#include <cstddef>

namespace corv::ui {

namespace {

#ifndef GL_LINE_SMOOTH
constexpr GLenum GL_LINE_SMOOTH = 0x0B20;
#endif

// The height is taken before the lift, so y from -0.5 to 0.5 becomes 0 to 1 however far the
// primitive is shifted.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
uniform mat4 matrix;
uniform float lift;
flat out vec4 vertex_colour;
out float height;
void main() {
  vertex_colour = colour;
  height = position.y + 0.5;
  gl_Position = matrix * vec4(position.x, position.y + lift, position.z, 1.0);
}
)";

// Mode 0: the provoking vertex's colour; 1: the height colour (blue low,
// red high) of each fragment; 2: one fixed colour.
constexpr const char* kFragmentShader = R"(#version 330 core
flat in vec4 vertex_colour;
in float height;
uniform int mode;
uniform vec4 fixed_colour;
out vec4 fragment;
vec3 height_colour(float h) {
  h = clamp(h, 0.0, 1.0);
  if (h < 0.25) return vec3(0.0, 4.0 * h, 1.0);
  if (h < 0.5) return vec3(0.0, 1.0, 1.0 - 4.0 * (h - 0.25));
  if (h < 0.75) return vec3(4.0 * (h - 0.5), 1.0, 0.0);
  return vec3(1.0, 1.0 - 4.0 * (h - 0.75), 0.0);
}
void main() {
  if (mode == 1)
    fragment = vec4(height_colour(height), 1.0);
  else if (mode == 2)
    fragment = fixed_colour;
  else
    fragment = vertex_colour;
}
)";

// The numbers must match the comparisons on `mode` in the fragment shader; kVertexColour is what
// its final else branch handles.
enum Mode { kVertexColour = 0, kHeightColour = 1, kFixedColour = 2 };

constexpr QColor kLabelGrey(128, 128, 128);

template <typename T>
GLsizeiptr Bytes(const std::vector<T>& v) {
  return static_cast<GLsizeiptr>(v.size() * sizeof(T));
}

}  // namespace

// Each QMatrix4x4 call multiplies on the right, so the last call acts on a vertex first: rotate_y,
// then rotate_x, then the move, then the projection. Swapping lines here changes the picture. The
// orthographic box ignores the aspect, so the scene stretches with the view's shape.
QMatrix4x4 SceneMatrix(const ThreeDCamera& camera, int width, int height) {
  QMatrix4x4 m;
  // A view of zero height would divide by zero, so it counts as square.
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  if (camera.perspective)
    m.perspective(camera.print ? 40.0f : 25.0f, aspect, camera.print ? 0.1f : 1.0f,
                  camera.print ? 10.0f : 15.0f);
  else
    m.ortho(-1, 1, -1, 1, 2, 10);
  m.translate(0, 0, camera.print ? -2.5f : -4.0f);
  m.rotate(camera.rotate_x, 1, 0, 0);
  m.rotate(camera.rotate_y, 0, 1, 0);
  return m;
}

QColor BackColour(int32_t value) {
  // The shifts are done unsigned so that a negative stored value cannot smear its sign; the top
  // byte is ignored. 0x0000FF80 gives red 128, green 255, blue 0.
  const auto v = static_cast<uint32_t>(value);
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

// The inverse of BackColour for the lower three bytes. The top byte comes out zero, so the result
// is never negative.
int32_t BackColourValue(const QColor& colour) {
  return static_cast<int32_t>(static_cast<uint32_t>(colour.red()) |
                              static_cast<uint32_t>(colour.green()) << 8 |
                              static_cast<uint32_t>(colour.blue()) << 16);
}

QSurfaceFormat ThreeDSurfaceFormat() {
  QSurfaceFormat f;
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setVersion(3, 3);
  f.setProfile(QSurfaceFormat::CoreProfile);
  f.setOption(QSurfaceFormat::DeprecatedFunctions);
  f.setRedBufferSize(8);
  f.setGreenBufferSize(8);
  f.setBlueBufferSize(8);
  f.setAlphaBufferSize(8);
  f.setDepthBufferSize(24);
  f.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  return f;
}

void RequestSoftwareRenderer(bool software) {
  // Passing false does not clear the variable: a value already in the environment stays in force.
  if (software) qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
}

bool OpenGlAvailable() {
  static const bool available = [] {
    QOpenGLContext context;
    context.setFormat(ThreeDSurfaceFormat());
    if (!context.create()) return false;
    // create() may succeed with a lower version than was asked for, so the format actually
    // obtained is checked: 3.2 gives 32 and is refused, 4.0 gives 40 and passes.
    const QSurfaceFormat got = context.format();
    if (got.majorVersion() * 10 + got.minorVersion() < 33) return false;
    QOffscreenSurface surface;
    // The surface takes the format the context really got, not the one requested, so that the two
    // are compatible in makeCurrent.
    surface.setFormat(context.format());
    surface.create();
    const bool current = surface.isValid() && context.makeCurrent(&surface);
    if (current) context.doneCurrent();
    return current;
  }();
  return available;
}

ThreeDRenderer::ThreeDRenderer() = default;

ThreeDRenderer::~ThreeDRenderer() = default;

bool ThreeDRenderer::Initialize() {
  // Resolves the GL entry points for the current context; the gl calls of this class go through
  // them, so this must come first.
  initializeOpenGLFunctions();
  auto program = std::make_unique<QOpenGLShaderProgram>();
  if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader) ||
      !program->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader) ||
      !program->link())
    return false;
  // Stored only after linking has succeeded, so a non-null program_ means the shaders are usable.
  // Release, Upload and Draw test it for that reason.
  program_ = std::move(program);
  loc_matrix_ = program_->uniformLocation("matrix");
  loc_lift_ = program_->uniformLocation("lift");
  loc_mode_ = program_->uniformLocation("mode");
  loc_colour_ = program_->uniformLocation("fixed_colour");
  glGenVertexArrays(1, &vao_points_);
  glGenVertexArrays(1, &vao_extra_);
  glGenBuffers(1, &vbo_points_);
  glGenBuffers(1, &vbo_extra_);
  glGenBuffers(1, &ibo_);
  // Position, then the colour as four normalised bytes.
  for (auto [vao, vbo] : {std::pair{vao_points_, vbo_points_}, std::pair{vao_extra_, vbo_extra_}}) {
    // The vertex array records the attribute layout together with the buffer bound at the time of
    // glVertexAttribPointer, so both bindings must precede the attribute calls.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(view::SceneVertex),
                          reinterpret_cast<void*>(offsetof(view::SceneVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(view::SceneVertex),
                          reinterpret_cast<void*>(offsetof(view::SceneVertex, r)));
    // The index buffer binding is part of the vertex array's state. The extra vertices are drawn
    // without indices and need none.
    if (vao == vao_points_) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  }
  glBindVertexArray(0);
  return true;
}

void ThreeDRenderer::Release() {
  // Resetting program_ at the end makes a second call return here.
  if (!program_) return;
  glDeleteVertexArrays(1, &vao_points_);
  glDeleteVertexArrays(1, &vao_extra_);
  const GLuint buffers[] = {vbo_points_, vbo_extra_, ibo_};
  glDeleteBuffers(3, buffers);
  vao_points_ = vao_extra_ = vbo_points_ = vbo_extra_ = ibo_ = 0;
  program_.reset();
}

void ThreeDRenderer::Upload(const view::SceneGeometry& scene) {
  if (!program_) return;
  // With no vertex array bound, the index buffer bindings below, including the final unbinding,
  // leave the one recorded in vao_points_ alone.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_points_);
  glBufferData(GL_ARRAY_BUFFER, Bytes(scene.points), scene.points.data(), GL_STATIC_DRAW);
  // The four index lists one after the other in one buffer.
  trace_lines_ = scene.trace_lines.size();
  flat_quads_ = scene.flat_quads.size();
  height_quads_ = scene.height_quads.size();
  grid_lines_ = scene.grid_lines.size();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  const std::vector<uint32_t>* lists[] = {&scene.trace_lines, &scene.flat_quads,
                                          &scene.height_quads, &scene.grid_lines};
  // Space for the four lists is reserved first and then filled piece by piece. With 10, 6, 0 and 4
  // indices of four bytes, total is 80 and the lists start at bytes 0, 40, 64 and 64. The list
  // order must match the offsets summed in Draw.
  GLsizeiptr total = 0;
  for (const auto* l : lists) total += Bytes(*l);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, total, nullptr, GL_STATIC_DRAW);
  GLintptr at = 0;
  for (const auto* l : lists) {
    if (!l->empty()) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, at, Bytes(*l), l->data());
    at += Bytes(*l);
  }
  // Counts of vertices, not of triangles or segments, since glDrawArrays takes them as they are.
  triangles_ = scene.triangles.size();
  lines_ = scene.lines.size();
  glBindBuffer(GL_ARRAY_BUFFER, vbo_extra_);
  // Triangles come first and lines directly after, so the first line vertex has the index
  // triangles_, which Draw passes as its start.
  glBufferData(GL_ARRAY_BUFFER, Bytes(scene.triangles) + Bytes(scene.lines), nullptr,
               GL_STATIC_DRAW);
  if (triangles_ > 0)
    glBufferSubData(GL_ARRAY_BUFFER, 0, Bytes(scene.triangles), scene.triangles.data());
  if (lines_ > 0)
    glBufferSubData(GL_ARRAY_BUFFER, Bytes(scene.triangles), Bytes(scene.lines),
                    scene.lines.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// `offset` counts indices and is turned into bytes here: 16 becomes 64. The last argument of
// glDrawElements is then a position in the index buffer, so vao_points_ must be bound.
void ThreeDRenderer::DrawIndexed(GLenum mode, size_t offset, size_t count) {
  if (count == 0) return;
  glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(offset * sizeof(uint32_t)));
}

void ThreeDRenderer::Draw(const QMatrix4x4& matrix, const QColor& background, float line_width,
                          int width, int height) {
  glViewport(0, 0, width, height);
  glClearColor(background.redF(), background.greenF(), background.blueF(), 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The clear comes before this test, so the background still appears when the program could not
  // be built.
  if (!program_) return;
  glEnable(GL_DEPTH_TEST);
  // At equal depth the later primitive wins, which makes the drawing order below matter.
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  // The picture stays opaque: a window's framebuffer is composed as
  // premultiplied, and smoothed line edges would otherwise tint it.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glLineWidth(line_width);
  program_->bind();
  program_->setUniformValue(loc_matrix_, matrix);
  program_->setUniformValue(loc_lift_, 0.0f);
  program_->setUniformValue(loc_mode_, kVertexColour);

  glBindVertexArray(vao_extra_);
  // The floor lies just behind what is drawn on it: traces along the
  // baseline and the ticks would otherwise fight it for the same depth.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1, 1);
  if (triangles_ > 0) glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles_));
  glDisable(GL_POLYGON_OFFSET_FILL);
  if (lines_ > 0)
    glDrawArrays(GL_LINES, static_cast<GLint>(triangles_), static_cast<GLsizei>(lines_));

  glBindVertexArray(vao_points_);
  DrawIndexed(GL_LINES, 0, trace_lines_);
  DrawIndexed(GL_TRIANGLES, trace_lines_, flat_quads_);
  program_->setUniformValue(loc_mode_, kHeightColour);
  DrawIndexed(GL_TRIANGLES, trace_lines_ + flat_quads_, height_quads_);
  program_->setUniformValue(loc_mode_, kFixedColour);
  program_->setUniformValue(loc_colour_, QVector4D(0, 0, 0, 1));
  // Shifts the grid in y from the quads it lies on. The next Draw sets the lift back to 0 before
  // its first primitive.
  program_->setUniformValue(loc_lift_, view::kGridLift);
  DrawIndexed(GL_LINES, trace_lines_ + flat_quads_ + height_quads_, grid_lines_);
  glBindVertexArray(0);
  program_->release();
  // Leave the state as QPainter expects it.
  glDisable(GL_DEPTH_TEST);
  glLineWidth(1);
}

void DrawLabels(QPainter& painter, const view::SceneGeometry& scene, const QMatrix4x4& matrix,
                QSize size, double font_scale) {
  if (scene.labels.empty()) return;
  QFont font = painter.font();
  if (font_scale > 1) {
    // pointSizeF() is -1 for a font whose size was set in pixels, so such a font is scaled by its
    // pixel size instead.
    if (font.pointSizeF() > 0)
      font.setPointSizeF(font.pointSizeF() * font_scale);
    else
      font.setPixelSize(static_cast<int>(font.pixelSize() * font_scale));
  }
  painter.setFont(font);
  painter.setPen(kLabelGrey);
  for (const view::SceneLabel& label : scene.labels) {
    const QVector4D p = matrix * QVector4D(label.x, label.y, label.z, 1.0f);
    if (p.w() <= 0) continue;  // behind the viewer
    // Division by w gives coordinates from -1 to 1 inside the view; y is flipped because QPainter
    // counts downwards. In an 800 by 600 picture, (0.5, 0.5) lands at x 600, y 150.
    const float x = (p.x() / p.w() + 1) * 0.5f * static_cast<float>(size.width());
    const float y = (1 - p.y() / p.w()) * 0.5f * static_cast<float>(size.height());
    painter.drawText(QPointF(x, y), QString::fromStdString(label.text));
  }
}

// The geometry comes from the renderer's buffers and `scene` supplies just the labels, so the
// caller must have uploaded the same scene beforehand.
QImage RenderToImage(ThreeDRenderer& renderer, const view::SceneGeometry& scene, QSize size,
                     const ThreeDCamera& camera, const QColor& background, float line_width,
                     double font_scale) {
  if (size.isEmpty()) return {};
  QOpenGLFramebufferObjectFormat format;
  // Without a depth attachment the depth test in Draw would have nothing to work on.
  format.setAttachment(QOpenGLFramebufferObject::Depth);
  QOpenGLFramebufferObject fbo(size, format);
  if (!fbo.isValid() || !fbo.bind()) return {};
  const QMatrix4x4 matrix = SceneMatrix(camera, size.width(), size.height());
  renderer.Draw(matrix, background, line_width, size.width(), size.height());
  // The pixels are read back while the framebuffer object still exists; RGB32 drops the alpha
  // channel. Labels are painted on this copy, not through OpenGL.
  QImage image = fbo.toImage().convertToFormat(QImage::Format_RGB32);
  fbo.release();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  DrawLabels(painter, scene, matrix, size, font_scale);
  return image;
}

// A step that fails returns early with ok_ still false, leaving the later members null.
OffscreenThreeD::OffscreenThreeD() {
  context_ = std::make_unique<QOpenGLContext>();
  context_->setFormat(ThreeDSurfaceFormat());
  if (!context_->create()) return;
  surface_ = std::make_unique<QOffscreenSurface>();
  surface_->setFormat(context_->format());
  surface_->create();
  if (!surface_->isValid() || !context_->makeCurrent(surface_.get())) return;
  renderer_ = std::make_unique<ThreeDRenderer>();
  ok_ = renderer_->Initialize();
  context_->doneCurrent();
}

OffscreenThreeD::~OffscreenThreeD() {
  // The GL objects can be freed only with their context current. A null renderer_ means that
  // construction stopped before making it.
  if (renderer_ && context_->makeCurrent(surface_.get())) {
    renderer_->Release();
    context_->doneCurrent();
  }
}

QImage OffscreenThreeD::Render(const view::SceneGeometry& scene, QSize size,
                               const ThreeDCamera& camera, const QColor& background,
                               float line_width) {
  // The context is current just for the duration of the call, and the scene is uploaded anew each
  // time, so the caller may change it between calls.
  if (!ok_ || !context_->makeCurrent(surface_.get())) return {};
  renderer_->Upload(scene);
  QImage image = RenderToImage(*renderer_, scene, size, camera, background, line_width, 1);
  context_->doneCurrent();
  return image;
}

}  // namespace corv::ui
