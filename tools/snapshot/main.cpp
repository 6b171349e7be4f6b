// vendrel-snapshot: renders the editor of one product, or of every product, to PNG at a chosen
// width after a second of the demo signal. Needs no display: components paint into images.
//
//   vendrel-snapshot [--product ID | --all] [--width PIXELS] [--out FILE.png | --out-dir DIR]

#include "DemoFeed.h"
#include "editor/Editor.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{

int usage()
{
    std::cerr << "usage: vendrel-snapshot [--product ID | --all] [--width PIXELS] [--out FILE.png | --out-dir DIR]\n"
                 "  --product ID   catalog ID to render (default 5)\n"
                 "  --all          every catalog ID from 2 to 62, one file per product in --out-dir\n"
                 "  --width PIXELS window width (default 1100; the height follows the product's aspect)\n";
    // Exit code 2 marks a usage error, as for a bad width.
    return 2;
}

// Renders one product; false (with a message) when the picture could not be written.
bool snapshot (int catalogId, int width, const juce::File& target)
{
    vendrel::Processor processor (catalogId);
    // Null when createEditor returns nothing or an editor of another type.
    std::unique_ptr<vendrel::Editor> editor (dynamic_cast<vendrel::Editor*> (processor.createEditor()));
    if (editor == nullptr)
    {
        std::cerr << "vendrel-snapshot: product " << catalogId << " has no editor\n";
        return false;
    }

    // Fed before sizing and painting, so meters and views hold a running session's state.
    vendrel::demo::feedOneSecond (processor, editor.get());

    // Height scales designHeight by width / 1100: width 550 with designHeight 700 gives 350.
    const int height = (int) std::lround ((double) width * editor->designHeight / 1100.0);
    editor->setSize (width, height);
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    // The image is kept on its own, so the editor can go before the file is written.
    editor.reset();

    target.getParentDirectory().createDirectory();
    // The framework's FileOutputStream appends to an existing file, so the old picture is removed
    // first.
    target.deleteFile();
    juce::FileOutputStream out (target);
    juce::PNGImageFormat png;
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
    {
        std::cerr << "vendrel-snapshot: cannot write " << target.getFullPathName() << "\n";
        return false;
    }
    std::cout << target.getFullPathName() << " (" << width << " x " << height << ")\n";
    return true;
}

} // namespace

int main (int argc, char** argv)
{
    int product = 5;
    int width = 1100;
    bool all = false;
    juce::String out, outDir;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        // An option given without its value falls through to usage.
        const bool hasValue = i + 1 < argc;
        if (arg == "--all")
            all = true;
        else if (arg == "--product" && hasValue)
            product = juce::String (argv[++i]).getIntValue();
        else if (arg == "--width" && hasValue)
            width = juce::String (argv[++i]).getIntValue();
        else if (arg == "--out" && hasValue)
            out = argv[++i];
        else if (arg == "--out-dir" && hasValue)
            outDir = argv[++i];
        else
            return usage();
    }

    // Checked before the framework is initialised, so bad arguments exit without starting it.
    if (width < 64 || width > 8192)
    {
        std::cerr << "vendrel-snapshot: --width must be between 64 and 8192\n";
        return 2;
    }

    // Created before any Processor, whose parameter tree expects the message manager.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (all)
    {
        // In this mode --out is ignored, and the default folder is snapshots under the current
        // directory.
        const auto dir = cwd.getChildFile (outDir.isNotEmpty() ? outDir : juce::String ("snapshots"));
        int failures = 0;
        // Names are padded to two digits, so ID 5 writes 05.png; a failure does not stop the
        // remaining products.
        for (int id = vendrelsuite::firstCatalogId; id <= vendrelsuite::lastCatalogId; ++id)
            if (! snapshot (id, width, dir.getChildFile (juce::String (id).paddedLeft ('0', 2) + ".png")))
                ++failures;
        return failures == 0 ? 0 : 1;
    }

    // --out takes precedence over --out-dir, and relative paths resolve against the current
    // directory.
    const auto target = out.isNotEmpty() ? cwd.getChildFile (out)
                                         : cwd.getChildFile (outDir.isNotEmpty() ? outDir : juce::String ("."))
                                               .getChildFile (juce::String (product).paddedLeft ('0', 2) + ".png");
    return snapshot (product, width, target) ? 0 : 1;
}
