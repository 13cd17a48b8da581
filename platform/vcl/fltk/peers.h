// The peer of each kind of control.
#pragma once

#include "peer.h"

#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

#include <memory>

namespace vcl::fltk {

std::unique_ptr<ControlPeer> MakeFormPeer(TForm& form);
std::unique_ptr<ControlPeer> MakePanelPeer(TPanel& panel);
std::unique_ptr<ControlPeer> MakeGroupBoxPeer(TGroupBox& box);
std::unique_ptr<ControlPeer> MakeImagePeer(TImage& image);
std::unique_ptr<ControlPeer> MakeLabelPeer(TLabel& label);
std::unique_ptr<ControlPeer> MakeEditPeer(TEdit& edit);
std::unique_ptr<ControlPeer> MakeComboBoxPeer(TComboBox& combo);
std::unique_ptr<ControlPeer> MakeCheckBoxPeer(TCheckBox& box);
std::unique_ptr<ControlPeer> MakeMemoPeer(TMemo& memo);

// Bevels and frames of the classic desktop, each one pixel wide; they take the rectangle's
// outer ring and leave the rectangle inside it.
enum class Edge { Raised, Lowered, Flat };
void DrawEdge(int& x, int& y, int& w, int& h, Edge edge);
// The sunken two-pixel edge of a 3-D control.
void DrawSunkenEdge(int& x, int& y, int& w, int& h);

}  // namespace vcl::fltk
