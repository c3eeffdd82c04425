#pragma once

#include <QImage>
#include <QString>

// The About window's two pictures, drawn at their pixel sizes.

inline constexpr int kTitlePictureWidth = 328;
inline constexpr int kTitlePictureHeight = 361;
inline constexpr int kSecondPictureHeight = 182;  // as wide as the title picture
// Where the web address is printed in the title picture, along its bottom edge.
inline constexpr int kAddressLeft = 21;
inline constexpr int kAddressTop = 339;
inline constexpr int kAddressWidth = 277;
inline constexpr int kAddressHeight = 19;

// The program's title and version, the credits and notices, and `webAddress` (nothing when
// empty) along the bottom edge.
QImage drawTitlePicture(const QString& version, const QString& webAddress);
// Acknowledgements and the legal notice; shown over the lower half of the title picture.
QImage drawSecondPicture();
