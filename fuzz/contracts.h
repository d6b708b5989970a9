// What the file readers promise for any bytes at all, checked on one input at a time. The
// libFuzzer targets call these on every input they make; the replay program calls them on the
// seed corpus and on every input that once broke a promise (fuzz/regressions/), in the normal
// test suite.
//
// A broken promise is reported on standard error with what was expected and what was found, and
// ends the process with abort(), which libFuzzer records as a crash together with the input.
#pragma once

#include <cstddef>
#include <cstdint>

// The trial-file reader (ParseTrialFile, CTrialFileParser, ReadTrialFile, DescribeTrialFileError):
//  - a refused file leaves the caller's list exactly as it was, and says what is wrong in one
//    printable line of UTF-8 that names a place inside the file;
//  - an accepted file holds 103 numbers per record, each the value the C library reads from the
//    same text, all finite, and written out by FormatTrialFile it reads back bit for bit;
//  - every accepted record can be drawn: fitted to a screen (geometry/image_fit.h), each object
//    takes the fit's own scale and every fitted coordinate is a finite float.
//  - the text given in pieces cut anywhere (byte by byte, at every or many single cuts, in pieces
//    of a size taken from the input), and read from a file in blocks as ReadTrialFile reads it,
//    gives the same records or the same error; the file's size and SHA-256 as read are its own.
void CheckTrialFileContract(const std::uint8_t* data, std::size_t size);

// The setup-file reader (DecodeSetupFile, ReadSetupFile, the line-end translation):
//  - a refused file leaves the caller's values exactly as they were, with a reason that matches
//    the bytes (too few, another version, a value the display cannot use);
//  - an accepted file holds values the display can use on any screen (worked out here on their
//    own: a pixel's size, the frustum as OpenGL holds it in floats, the probe's length as it
//    comes back from its tip), its 60 data bytes are exactly the encoding of those values, and
//    they survive a write and a read bit for bit;
//  - reading the same bytes from a file gives the same answer as decoding them in memory.
void CheckSetupFileContract(const std::uint8_t* data, std::size_t size);

// The examples-file reader (ReadExamplesFile), on the bytes as the text of a file beside small
// meshes, clouds and images that it may name (examples_contract.cpp):
//  - a refused file leaves the caller's examples exactly as they were, and says why in one
//    printable line of UTF-8 that starts with the file's name;
//  - an accepted file holds 1 to 1000 examples, each in one of the three units, with triangles,
//    image points and a cloud of finite numbers, the cloud about its centroid, and a start
//    orientation that is a rotation;
//  - reading the same file again gives the same answer.
void CheckExamplesFileContract(const std::uint8_t* data, std::size_t size);
