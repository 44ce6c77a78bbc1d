#pragma once
// The explorer's pictures: the five node pictures (tree and list) and the nine toolbar pictures
// in their cold (grey) and hot (coloured) forms, by the index the window gives them.
//
// Contract: the pictures come from the image library by name ("IDB_<size>_<node>",
// "IDB_20G_<tool>" / "IDB_20_<tool>"). A picture the library does not hold is replaced by a
// neutral picture of the style, so the window never shows an empty button: a missing cold
// picture is the hot one in grey; the default session without its own picture is the session
// picture with a check mark. An index out of range gives a null picture.
#include <QPixmap>

namespace zel {

constexpr int kNodePictureCount = 5;  // applications, application, version, session, default
constexpr int kToolPictureCount = 9;  // up, refresh, delete, new, print, properties, views,
                                      // tree, e-mail

// The node picture of this index at 16 or 32 pixels.
QPixmap nodePicture(int index, int size);
// The toolbar picture of this index, 20 pixels.
QPixmap coldToolPicture(int index);
QPixmap hotToolPicture(int index);
// A picture in grey, alpha kept (the look of a cold toolbar picture).
QPixmap greyPicture(const QPixmap& picture);

}  // namespace zel
