#pragma once

class QApplication;

// The toolkit's own windows (message boxes, file dialogs, the standard buttons and tooltips)
// speak Chinese in both programs, whatever the system's language.
class ToolkitSetup {
public:
    // Call once, right after the application object is made.
    static void Apply(QApplication& app);

    // Loads the toolkit's Chinese translation; false when it is not installed (the toolkit then
    // stays in English).
    static bool InstallChineseTranslation(QApplication& app);
};
