#pragma once

#include "platform/SourceFrame.h"

namespace lumbra {

/// A PipeWire stream's pictures are the frames every capture source hands on; its sink is theirs.
using PipeWireFrame = SourceFrame;
using PipeWireFrameSink = SourceFrameSink;

} // namespace lumbra
