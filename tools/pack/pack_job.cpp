/*
 * Carries out one packing in memory. The template is read and parsed, its resources are lifted
 * into a list, and the strings, texts, JAR, icon and version fields of the job are put into that
 * list. The list then becomes a new section appended to the image. The output file is written in
 * the last step, so a failure before it leaves the output as it was.
 */
#include "tools/pack/pack_job.h"

#include <utility>

#include "tools/pack/file_io.h"
#include "tools/pack/icon_file.h"
#include "tools/pack/pe_image.h"
#include "tools/pack/resource_set.h"
#include "tools/pack/string_table.h"
#include "tools/pack/template_imports.h"
#include "tools/pack/text_overrides.h"
#include "tools/pack/version_info.h"

bool runPackJob(const PackJob &job, std::string *error, bool *writeFailed, size_t *written)
{
    *writeFailed = false;
    *written = 0;
    Bytes file;
    if (!readWholeFile(job.templatePath, &file, error)) {
        *error = "cannot read the template: " + *error;
        return false;
    }
    PeImage image;
    if (!peParse(file, job.templatePath, &image, error)) return false;
    if (!checkTemplateImports(image, error)) return false;
    if (job.console && image.subsystem != PE_SUBSYSTEM_CONSOLE) {
        *error = job.templatePath + " is not the console launcher template (its subsystem is " +
                 std::to_string(image.subsystem) + ", not 3), but a console launcher was asked for";
        return false;
    }
    ResourceList resources;
    if (!readResources(image, &resources, error)) return false;
    if (!peRemovePackedParts(&image, error)) return false;

    putStringTable(&resources, job.strings);
    applyTextOverrides(&resources, job.texts);

    // Done even when the job has no JAR: a packed launcher used as template would otherwise keep
    // its earlier application.
    removeResources(&resources, RES_RCDATA, 1);
    if (!job.jarPath.empty()) {
        Resource jar;
        jar.type = resourceId(RES_RCDATA);
        jar.name = resourceId(1);
        jar.language = packLanguage;
        jar.codepage = 0;
        if (!readWholeFile(job.jarPath, &jar.data, error)) {
            *error = (job.jarOrigin.empty() ? "" : job.jarOrigin + ": ") + "cannot read the JAR file: " + *error;
            return false;
        }
        putResource(&resources, std::move(jar));
    }

    // With neither path set, the icons already in the list stay.
    const std::string &iconPath = job.iconPath.empty() ? job.defaultIconPath : job.iconPath;
    if (!iconPath.empty()) {
        Bytes ico;
        if (!readWholeFile(iconPath, &ico, error)) {
            *error = (job.iconOrigin.empty() ? "" : job.iconOrigin + ": ") + "cannot read the icon file: " + *error;
            return false;
        }
        if (!putIconFile(&resources, ico, iconPath, error)) return false;
    }

    StringSettings::const_iterator name = job.strings.find(1);
    std::string applicationName = name == job.strings.end() ? std::string() : name->second;
    if (!applyVersionFields(&resources,
                            versionFieldsWithDefaults(applicationName, fileNameOf(job.outPath), job.versionFields),
                            error)) {
        return false;
    }

    Bytes section;
    // Resource data entries hold addresses relative to the image, so the section is built for the
    // address it will get. Nothing may add a section between here and the append.
    if (!buildResourceSection(resources, peNextSectionRva(image), &section, error)) return false;
    ResourceList().swap(resources);  // the JAR's bytes now live in section: free the other copy
    if (!peAppendResourceSection(&image, section, error)) return false;
    // The checksum covers the whole file, so it comes after the last change to the image.
    peUpdateChecksum(&image);

    // Only this failure sets writeFailed, which main turns into exit code 1 instead of 2.
    if (!writeFileAtomically(job.outPath, image.file, error)) {
        *writeFailed = true;
        return false;
    }
    *written = image.file.size();
    return true;
}
