#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "ui/ThreeDRenderer.h"
#include "view/ThreeD.h"

namespace corv::ui {
namespace {

constexpr int kSize = 200;

// Flat runs at `volts`, seen from straight above (front half of the cube
// at the bottom of the picture) on a 0..1 V range without labels.
struct TopDown {
  view::ThreeDList list;
  ThreeDSettings settings;
  ThreeDCamera camera{90, 0, false, false};

  void Add(double volts, int samples = 50) {
    Channel c;
    c.samples.assign(static_cast<size_t>(samples), static_cast<Sample>(volts * 1e6));
    c.capacity = c.sample_count = samples;
    view::AddThreeDEntry(list, c, settings);
  }

  QImage Draw(OffscreenThreeD& gl) {
    settings.description = 2;
    const view::GraphData graph = view::BuildGraphData(list, settings);
    view::AxisRanges ranges;
    ranges.y_lo = 0;
    ranges.y_hi = 1;
    ranges = view::AxisRangesFor(graph, ranges);
    const view::SceneGeometry scene = view::BuildScene(graph, ranges, 0, 0);
    return gl.Render(scene, QSize(kSize, kSize), camera, Qt::black);
  }
};

// The picture's colour at the front half (bottom), the back half (top) and
// the centre.
QColor Front(const QImage& image) {
  return image.pixelColor(kSize / 2, kSize * 5 / 8);
}
QColor Back(const QImage& image) {
  return image.pixelColor(kSize / 2, kSize * 3 / 8);
}

// `tolerance` allows for a pixel's centre lying off the exact height.
void ExpectColour(const QColor& got, int r, int g, int b, int tolerance = 3) {
  EXPECT_NEAR(got.red(), r, tolerance) << got.name().toStdString();
  EXPECT_NEAR(got.green(), g, tolerance) << got.name().toStdString();
  EXPECT_NEAR(got.blue(), b, tolerance) << got.name().toStdString();
}

class ThreeDRender : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gl.ok()) << "no OpenGL 3.3 context: run under xvfb-run"; }
  OffscreenThreeD gl;
};

TEST_F(ThreeDRender, EmptyListShowsTheGreyFloorOnTheBackground) {
  TopDown scene;
  const QImage image = scene.Draw(gl);
  ASSERT_FALSE(image.isNull());
  ExpectColour(image.pixelColor(kSize / 2, kSize / 2), 179, 179, 179);
  ExpectColour(image.pixelColor(2, 2), 0, 0, 0);
}

TEST_F(ThreeDRender, ContoursTakeTheSummaryAndSelectedColours) {
  TopDown scene;
  scene.Add(0.25);
  scene.Add(0.25);
  scene.settings.display_type = 1;
  scene.settings.summary = 1;
  // Height 0.25 of the range: cyan; the summary's quads (h, 1, h).
  QImage image = scene.Draw(gl);
  ExpectColour(Front(image), 0, 255, 255);
  ExpectColour(Back(image), 64, 255, 64);
  // The selected first trace is drawn inverted.
  scene.list.Select(0);
  image = scene.Draw(gl);
  ExpectColour(Front(image), 255, 0, 0);
  ExpectColour(Back(image), 64, 255, 64);
}

TEST_F(ThreeDRender, SteepContoursAreColouredByHeight) {
  TopDown scene;
  scene.Add(0.0);
  scene.Add(1.0);
  scene.settings.display_type = 1;
  // Halfway up the slope from the front run to the back one: green; blue
  // below it, red above.
  const QImage image = scene.Draw(gl);
  ExpectColour(image.pixelColor(kSize / 2, kSize / 2), 0, 255, 0, 12);
  EXPECT_GT(image.pixelColor(kSize / 2, kSize * 5 / 8).blue(), 200);
  EXPECT_GT(image.pixelColor(kSize / 2, kSize * 3 / 8).red(), 200);
}

}  // namespace
}  // namespace corv::ui
