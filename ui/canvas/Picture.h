#pragma once
// Pictures of the view: the plot area of one channel as an image and as a
// JPEG file, drawn by the same code as the screen.

#include <QImage>
#include <string>

#include "view/ChromatogramView.h"

namespace corv::ui {

// The plot area of `channel` in an image of the whole view; an empty image
// when the channel has no plot area.
QImage PlotAreaOf(const QImage& view_image, view::ChromatogramView& view, int channel);

// Lays the view out in `width` x `height`, paints it off screen and returns
// the whole image.
QImage RenderView(view::ChromatogramView& view, int width, int height);

// The plot area of `channel` drawn alone (the other channels hidden while
// it is drawn) in a view of `width` x `height`, saved as a JPEG. Needs a
// QGuiApplication (the offscreen platform does).
bool SaveChannelPicture(const view::ViewSources& sources, int channel, int width, int height,
                        const std::string& path);

// As SaveChannelPicture, but `width` x `height` is the size of the picture
// (the plot area): the view is laid out larger by its margins and header
// rows.
bool SaveChannelPictureOfSize(const view::ViewSources& sources, int channel, int width, int height,
                              const std::string& path);

// JPEG through Qt's image writer with its default settings; false when it
// could not be written.
bool SaveJpeg(const QImage& image, const std::string& path);

}  // namespace corv::ui
