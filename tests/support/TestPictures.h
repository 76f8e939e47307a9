#pragma once

/*
    The editor's pictures in the test programs of the plug-in's code. Decoding the embedded
    pictures takes seconds of processor time in a sanitizer build, in every test process that
    opens an editor, and on a busy machine that is most of an editor test's time. So each test
    starts with small stand-ins of the same roles, formats of data and frame layout (the knob
    strip still has 180 frames, the logo 150), decoded by the same code; a test that looks at
    the pictures themselves asks for the embedded ones before it makes its processor.
*/
namespace TestPictures
{
/** The embedded pictures for the stores made from now on, until the next test starts.
    Call before the test's processor is made (the processor keeps the store it found). */
void UseEmbedded();
} // namespace TestPictures
