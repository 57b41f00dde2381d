#pragma once

class TForm1;
class TForm2;

// Binds the main window's data-aware parts (top panel, tabs) to the data
// module's data sets, once the data module has opened the database. Each tab
// that shows data adds its line here.
void bindDataModule(TForm1 &form1, TForm2 &form2);
