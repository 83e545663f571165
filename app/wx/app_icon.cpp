/*
 * Decodes the embedded PNG data in memory and wraps it as an icon bundle or a bitmap, so no icon
 * file is read at run time.
 */
#include "app_icon.h"

#include <wx/icon.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "zarvel_256_png.h"
#include "zarvel_48_png.h"

namespace zarvel {
namespace {

wxImage DecodePng(const unsigned char* data, std::size_t size) {
  // wxImage needs a PNG handler to decode; the check avoids registering a second one, and wxImage
  // takes ownership of it.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxMemoryInputStream stream(data, size);
  return wxImage(stream, wxBITMAP_TYPE_PNG);
}

wxIcon IconFrom(const wxImage& image) {
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(image));
  return icon;
}

}  // namespace

wxIconBundle LoadAppIcons() {
  wxIconBundle icons;
  icons.AddIcon(IconFrom(DecodePng(kAppIcon48Png, sizeof kAppIcon48Png)));
  icons.AddIcon(IconFrom(DecodePng(kAppIcon256Png, sizeof kAppIcon256Png)));
  return icons;
}

wxBitmap AppIconBitmap(int size) {
  wxImage image = DecodePng(kAppIcon48Png, sizeof kAppIcon48Png);
  if (image.GetWidth() != size) image.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
  return wxBitmap(image);
}

}  // namespace zarvel
