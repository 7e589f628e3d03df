#pragma once
// The forms keep the twips layout they were drawn with, but the fonts at hand
// run wider than the ones it was drawn for. Captions are widened to show
// whole, and the form grows with them; then the form is fixed at that size,
// as it was drawn.

class QWidget;

namespace mivra {

// The width a label's, option button's, check box's or push button's caption
// needs to show whole in its own font and style; 0 for any other widget and
// for an empty or word-wrapped caption.
int CaptionWidth(const QWidget* widget);

// Widens every caption of `form` (at any depth, outside layouts) that does not
// fit, keeping its place. A caption that would run into the next control on
// its row moves that control's column (every control of the same parent that
// starts at or right of it) right, to a few pixels after the caption, so
// fields that stood in line still do; a frame no longer wide enough for its
// children grows the same way, and so does the form. Nothing moves when every
// caption fits.
void FitCaptions(QWidget* form);

// FitCaptions, then fixes the form at its size (a form with a layout at the
// layout's size) and takes away its maximise button. Call it once the form
// holds all its controls and before it is placed on the screen.
void FixFormSize(QWidget* form);

}  // namespace mivra
