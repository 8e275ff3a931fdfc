#pragma once
// What the host's standard streams are, for the choices a program makes when it has no
// display: where its output goes, and whether anything can still come in.

namespace quirn::host {

// A pipe or a regular file (`> README.TXT`, `| grep word`); not /dev/null, a terminal or
// another device, and not a closed descriptor.
bool IsPipeOrFile(int fd);
// Nothing more can be read from `fd`: it is closed or not open for reading, a directory,
// /dev/null, a regular file read to its end, or a pipe or socket whose writer has gone and
// whose data has been read. A terminal, a pipe still open and other devices may still give.
bool InputAtEnd(int fd);

}  // namespace quirn::host
