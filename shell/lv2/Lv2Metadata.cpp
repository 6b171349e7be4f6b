// Build step after the framework has written the LV2 bundle's Turtle files: completes and corrects
// what its generic writer cannot know or gets wrong, from the catalog row of the product.
//
//   vendrel_lv2_metadata BUNDLE_DIR CATALOG_ID
//
// dsp.ttl: the plug-in class of the product's kind and doap:Project (maintainer and release
//   belong to a project), the licence, no empty homepage and e-mail (an empty IRI resolves to the
//   file's own address), and each parameter rewritten from its catalog row: exact default,
//   minimum and maximum (the framework prints six digits, so a default of 0 after its normalised
//   round trip read 1.90735e-06) and its unit. The bypass parameter loses the port-only
//   properties the framework gives every toggle.
// ui.ttl: ui:noUserResize is no extension data and opts:interface no feature.
// manifest.ttl: the program property the framework's presets use is declared and labelled.
//
// Running it again on its own output changes nothing. Exit code 1 with one line on standard error
// when a file is missing or not as expected.

#include "catalog/Catalog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace
{

constexpr const char* licence = "https://spdx.org/licenses/GPL-3.0-or-later";

std::string read (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        throw std::runtime_error ("cannot read " + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write (const std::string& path, const std::string& text)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    if (! (out << text))
        throw std::runtime_error ("cannot write " + path);
}

// Replaces the first occurrence of `what` at or after `from`; it must be there.
void replaceOnce (std::string& text, const std::string& what, const std::string& with, size_t from = 0)
{
    const auto at = text.find (what, from);
    if (at == std::string::npos)
        throw std::runtime_error ("expected text not found: " + what);
    text.replace (at, what.size(), with);
}

void removeAll (std::string& text, const std::string& what)
{
    for (auto at = text.find (what); at != std::string::npos; at = text.find (what, at))
        text.erase (at, what.size());
}

// Enough digits that the float comes back exactly.
std::string number (float value)
{
    char buffer[32];
    std::snprintf (buffer, sizeof (buffer), "%.9g", (double) value);
    return buffer;
}

// The LV2 unit of a catalog unit; units without an LV2 term get a unit of their own.
std::string unitFor (const std::string& unit)
{
    if (unit == "dB")  return "units:db";
    if (unit == "%")   return "units:pc";
    if (unit == "Hz")  return "units:hz";
    if (unit == "ms")  return "units:ms";
    if (unit == "st")  return "units:semitone12TET";
    if (unit == "oct") return "units:oct";
    if (unit.empty())  return {};
    return "[\n\t\ta units:Unit ;\n\t\trdfs:label \"" + unit + "\" ;\n\t\tunits:symbol \"" + unit
         + "\" ;\n\t\tunits:render \"%f " + unit + "\" ;\n\t]";
}

void completeDsp (std::string& dsp, int catalogId)
{
    const auto d = vendrelsuite::describe (catalogId);
    for (int j = 0; j < d.parameterCount; ++j)
    {
        const auto& p = d.parameters[j];
        const std::string head = "plug:" + std::string (p.id) + "\n\ta lv2:Parameter ;\n";
        const auto start = dsp.find (head);
        const auto end = start == std::string::npos ? start : dsp.find (" .\n", start);
        if (end == std::string::npos)
            throw std::runtime_error ("parameter not found: " + std::string (p.id));
        std::string block = head + "\trdfs:label \"" + p.label + "\" ;\n\trdfs:range atom:Float ;\n"
                          + "\tlv2:default " + number (p.defaultValue) + " ;\n"
                          + "\tlv2:minimum " + number (p.minimum) + " ;\n"
                          + "\tlv2:maximum " + number (p.maximum);
        if (const auto unit = unitFor (p.unit != nullptr ? p.unit : ""); ! unit.empty())
            block += " ;\n\tunits:unit " + unit;
        dsp.replace (start, end - start, block);
    }

    // A parameter is no port: port properties do not apply to it (a host shows the scale points).
    removeAll (dsp, "\tlv2:portProperty lv2:enumeration , lv2:toggled ;\n");
    removeAll (dsp, "\tlv2:portProperty lv2:enumeration ;\n");

    const std::string kind = d.traits.lv2Kind;
    const auto plugin = dsp.find ("\tdoap:name ");
    if (plugin == std::string::npos)
        throw std::runtime_error ("plug-in description not found in dsp.ttl");
    const auto typeLine = dsp.rfind ("\ta ", plugin);
    const auto typeEnd = dsp.find ('\n', typeLine);
    dsp.replace (typeLine, typeEnd - typeLine, "\ta " + kind + " , lv2:Plugin , doap:Project ;");

    if (dsp.find ("\tdoap:license ") == std::string::npos)
        replaceOnce (dsp, "\tlv2:minorVersion ", "\tdoap:license <" + std::string (licence) + "> ;\n\tlv2:minorVersion ");
    removeAll (dsp, "\t\tfoaf:homepage <> ;\n");
    removeAll (dsp, "\t\tfoaf:mbox <> ;\n");
}

void completeUi (std::string& ui)
{
    removeAll (ui, "\t\tui:noUserResize ,\n");
    const auto optional = ui.find ("lv2:optionalFeature");
    const auto wrong = ui.find ("\t\topts:interface ,\n", optional);
    if (optional != std::string::npos && wrong != std::string::npos)
        ui.erase (wrong, std::strlen ("\t\topts:interface ,\n"));
}

void completeManifest (std::string& manifest, const std::string& programProperty)
{
    if (manifest.find ("<" + programProperty + ">") == std::string::npos)
        return; // no presets written
    if (manifest.find ("<" + programProperty + ">\n\ta rdf:Property") != std::string::npos)
        return; // declared already
    replaceOnce (manifest, "@prefix rdfs:", "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n@prefix rdfs:");
    manifest += "<" + programProperty + ">\n\ta rdf:Property ;\n\trdfs:label \"Program\" ;\n"
                "\trdfs:comment \"The index of the program a preset selects.\" ;\n\trdfs:range xsd:int .\n";
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: vendrel_lv2_metadata BUNDLE_DIR CATALOG_ID PLUGIN_URI\n";
        return 2;
    }
    const std::string bundle = argv[1];
    const int catalogId = std::atoi (argv[2]);
    try
    {
        auto dsp = read (bundle + "/dsp.ttl");
        completeDsp (dsp, catalogId);
        write (bundle + "/dsp.ttl", dsp);

        std::ifstream hasUi (bundle + "/ui.ttl");
        if (hasUi)
        {
            auto ui = read (bundle + "/ui.ttl");
            completeUi (ui);
            write (bundle + "/ui.ttl", ui);
        }

        auto manifest = read (bundle + "/manifest.ttl");
        completeManifest (manifest, std::string (argv[3]) + ":Program");
        write (bundle + "/manifest.ttl", manifest);
    }
    catch (const std::exception& e)
    {
        std::cerr << "vendrel_lv2_metadata: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
