// The result readers: RcsOutputFileParser (streaming, with the section results), and
// OutputFileParser (whole document).
#include "fennick.h"

namespace tarnel::fennick {

void bind_readers(Module&) {}

} // namespace tarnel::fennick
