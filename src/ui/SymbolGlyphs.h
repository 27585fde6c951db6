#pragma once

class QPainter;

/// Monochrome glyphs for the symbols the UI names, painted in the painter's brush colour on a
/// transparent square of `side` device pixels. Lines and cells sit on whole pixels, so the
/// glyphs stay sharp at 16, 22, 32 and 48 pixels. The glyphs cut holes with
/// QPainter::CompositionMode_Clear, so they must be painted on an image of their own.
namespace lumbra::glyphs {

/// Two displays, a second one behind the first.
void twoDisplays(QPainter& painter, int side);
void pencil(QPainter& painter, int side);
void trash(QPainter& painter, int side);
/// A filled warning triangle with the exclamation mark cut out.
void warningTriangle(QPainter& painter, int side);
/// One landscape rectangle split into columns × rows panes by thin dividers.
void splitRectangle(QPainter& painter, int side, int columns, int rows);
/// Columns × rows separate square cells, outlined or filled.
void squareGrid(QPainter& painter, int side, int columns, int rows, bool filled);

} // namespace lumbra::glyphs
