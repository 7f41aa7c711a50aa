// Drawing the 3D scene with OpenGL: twenty one-hour runs at 100 Hz, a
// ten-minute window, off screen at 800 x 600. Needs an X display with
// OpenGL 3.3; on a machine without a GPU run it under Mesa's software
// renderer:
//   xvfb-run -a build/release/bench/bench_three_d_render
// The goal: a rebuild plus one frame of contours and grid under 100 ms, and
// each redraw of the line style while rotating under 30 ms. On a busy
// machine LP_NUM_THREADS=0 keeps Mesa's drawing on the calling thread, so
// the CPU column shows the whole work of a frame.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <cmath>
#include <cstdio>
#include <memory>

#include "bench/ThreeDRuns.h"
#include "ui/ThreeDRenderer.h"
#include "view/ThreeD.h"

namespace {

using namespace corv;
using namespace corv::view;
using corv::ui::SceneMatrix;
using corv::ui::ThreeDCamera;
using corv::ui::ThreeDRenderer;

constexpr int kWidth = 800, kHeight = 600;

const ThreeDList& TwentyRuns() {
  static const ThreeDList list = [] {
    ThreeDSettings settings;
    return corv::bench::TwentyOneHourRuns(settings);
  }();
  return list;
}

// One context, surface, framebuffer and renderer for every benchmark.
struct Gl {
  QOpenGLContext context;
  QOffscreenSurface surface;
  std::unique_ptr<QOpenGLFramebufferObject> fbo;
  ThreeDRenderer renderer;
  bool ok = false;

  Gl() {
    context.setFormat(ui::ThreeDSurfaceFormat());
    if (!context.create()) return;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface)) return;
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    fbo = std::make_unique<QOpenGLFramebufferObject>(QSize(kWidth, kHeight), format);
    ok = fbo->isValid() && fbo->bind() && renderer.Initialize();
  }

  void Frame(const ThreeDCamera& camera) {
    renderer.Draw(SceneMatrix(camera, kWidth, kHeight), Qt::black, 1, kWidth, kHeight);
    context.functions()->glFinish();
  }
};

// Made in main() and gone before the application object.
Gl* g_gl = nullptr;
Gl& TheGl() {
  return *g_gl;
}

ThreeDSettings TenMinutes(int display_type) {
  ThreeDSettings s;
  s.min_x = 60000;
  s.max_x = 120000;
  s.autoscale = 1;
  s.display_type = display_type;
  return s;
}

void BM_RebuildAndFrame(benchmark::State& state) {
  Gl& gl = TheGl();
  if (!gl.ok) return state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
  const ThreeDSettings settings = TenMinutes(static_cast<int>(state.range(0)));
  const ThreeDList& list = TwentyRuns();
  GraphData graph;
  SceneGeometry scene;
  for (auto _ : state) {
    BuildGraphData(list, settings, graph);
    const AxisRanges ranges = AxisRangesFor(graph, {});
    BuildScene(graph, ranges, 10.0, 20.0, scene);
    gl.renderer.Upload(scene);
    gl.Frame({});
  }
  state.counters["vertices"] = static_cast<double>(scene.points.size());
}
BENCHMARK(BM_RebuildAndFrame)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Rotating: the scene stays uploaded, only the camera moves.
void BM_RotatedFrame(benchmark::State& state) {
  Gl& gl = TheGl();
  if (!gl.ok) return state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
  const ThreeDSettings settings = TenMinutes(static_cast<int>(state.range(0)));
  GraphData graph;
  SceneGeometry scene;
  BuildGraphData(TwentyRuns(), settings, graph);
  BuildScene(graph, AxisRangesFor(graph, {}), 10.0, 20.0, scene);
  gl.renderer.Upload(scene);
  ThreeDCamera camera;
  for (auto _ : state) {
    camera.rotate_y += 1;
    gl.Frame(camera);
  }
}
BENCHMARK(BM_RotatedFrame)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  auto gl = std::make_unique<Gl>();
  g_gl = gl.get();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_gl = nullptr;
  return 0;
}
