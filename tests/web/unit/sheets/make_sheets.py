#!/usr/bin/env python3
"""Makes the spreadsheet files of the sheet logic's tests: each sheet written as a flat
OpenDocument file (.fods), then saved by LibreOffice as .xlsx and .ods, as a teacher's
LibreOffice or Excel would save it. Run it again when a sheet here changes:
    tests/web/unit/sheets/make_sheets.py   (needs soffice: apt-get install libreoffice-calc)
The .fods files are not kept; the .xlsx and .ods files are, and a copy of title_summary.xlsx
in the ZIP64 form (make_sheets.py --zip64 makes that copy alone)."""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))

# 36 students of one class: their scores, and four absent marks kept in the sheet.
SCORES = [72, 85, 64, 58, 91, 77, 69, 80, 55, 73, 88, 62, 70, 66, 94, 59, 75, 81, 68, 74,
          63, 87, 71, 79, 52, 90, 67, 76, 83, 60, 78, 65, 86, 57, 84, 73]
NAMES = [f'生徒{i:02d}' for i in range(1, 37)]


def cell(value, kind=None, formula=None, date=None):
    """One cell: a number, a text, a date (ISO) or a formula with its stored value."""
    if value is None and date is None:
        return '<table:table-cell/>'
    attrs = ''
    if formula:
        attrs += f' table:formula="of:={escape(formula, {chr(34): "&quot;"})}"'
    if date is not None:
        return (f'<table:table-cell table:style-name="date" office:value-type="date" office:date-value="{date}"{attrs}>'
                f'<text:p>{date}</text:p></table:table-cell>')
    if kind == 'string' or isinstance(value, str):
        return f'<table:table-cell office:value-type="string"{attrs}><text:p>{escape(str(value))}</text:p></table:table-cell>'
    return f'<table:table-cell office:value-type="float" office:value="{value}"{attrs}><text:p>{value}</text:p></table:table-cell>'


def row(*cells):
    return '<table:table-row>' + ''.join(cells) + '</table:table-row>'


def table(name, rows):
    return f'<table:table table:name="{escape(name)}">' + ''.join(rows) + '</table:table>'


def fods(tables):
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:date-style style:name="ymd"><number:year number:style="long"/><number:text>/</number:text><number:month number:style="long"/><number:text>/</number:text><number:day number:style="long"/></number:date-style>
 <style:style style:name="date" style:family="table-cell" style:data-style-name="ymd"/>
</office:automatic-styles>
<office:body><office:spreadsheet>{''.join(tables)}</office:spreadsheet></office:body></office:document>
'''


def title_summary():
    """A title row above the header, the students, then the sheet's own rows of 平均, 最高
    and 最低 as formulas, and a note below."""
    n = len(SCORES)
    rows = [row(cell('2年1組 第2回定期考査')), row(cell('出席番号'), cell('氏名'), cell('得点'))]
    rows += [row(cell(i + 1), cell(NAMES[i]), cell(s)) for i, s in enumerate(SCORES)]
    last = n + 2
    mean = round(sum(SCORES) / n, 10)
    rows.append(row(cell(None), cell('平均'), cell(mean, formula=f'AVERAGE([.C3:.C{last}])')))
    rows.append(row(cell(None), cell('最高'), cell(max(SCORES), formula=f'MAX([.C3:.C{last}])')))
    rows.append(row(cell(None), cell('最低'), cell(min(SCORES), formula=f'MIN([.C3:.C{last}])')))
    rows.append(row())
    rows.append(row(cell('※ 欠席者はいません')))
    return fods([table('2年1組', rows)])


def subjects():
    """Two classes on two sheets, three subjects and their total (a formula) each; a third
    sheet of notes."""
    tables = []
    for k, name in enumerate(['1組', '2組']):
        rows = [row(cell('番号'), cell('氏名'), cell('国語'), cell('数学'), cell('英語'), cell('合計'))]
        for i in range(12):
            a, b, c = SCORES[(i + k) % 36], SCORES[(i + 7 + k) % 36], SCORES[(i + 15 + k) % 36]
            r = i + 2
            rows.append(row(cell(i + 1), cell(NAMES[i]), cell(a), cell(b), cell(c),
                            cell(a + b + c, formula=f'SUM([.C{r}:.E{r}])')))
        tables.append(table(name, rows))
    tables.append(table('メモ', [row(cell('配点は各 100 点'))]))
    return fods(tables)


def dates_and_numbers():
    """A header that is a date (the test's day) above the scores, a column of dates, a
    header that is a number (the full mark), and scores typed as text in full-width digits
    or with 点."""
    rows = [row(cell('番号'), cell('氏名'), cell('受験日'), cell(None, date='2024-06-10'), cell(100))]
    typed = ['８５', '64点', '７２．５', '90 点']
    for i in range(10):
        score = typed[i] if i < len(typed) else SCORES[i]
        rows.append(row(cell(i + 1), cell(NAMES[i]), cell(None, date=f'2024-06-{10 + i % 2:02d}'),
                        cell(score, kind='string' if isinstance(score, str) else None), cell(SCORES[i + 10])))
    return fods([table('Sheet1', rows)])


SHEETS = {'title_summary': title_summary, 'subjects': subjects, 'dates_numbers': dates_and_numbers}


def zip64_copy(name):
    """A copy of a saved .xlsx whose every record takes its ZIP64 form, as some writers
    make them: Python's zipfile with its limits lowered to nothing."""
    limits = zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT
    zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = -1, 0
    try:
        with zipfile.ZipFile(os.path.join(HERE, f'{name}.xlsx')) as source, \
             zipfile.ZipFile(os.path.join(HERE, f'{name}_zip64.xlsx'), 'w', zipfile.ZIP_DEFLATED) as target:
            for info in source.infolist():
                target.writestr(zipfile.ZipInfo(info.filename, info.date_time), source.read(info), zipfile.ZIP_DEFLATED)
    finally:
        zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = limits


def main():
    if sys.argv[1:] == ['--zip64']:
        zip64_copy('title_summary')
        return
    soffice = shutil.which('soffice') or shutil.which('libreoffice')
    if not soffice:
        sys.exit('make_sheets.py: soffice is needed (apt-get install libreoffice-calc)')
    with tempfile.TemporaryDirectory() as scratch:
        for name, make in SHEETS.items():
            source = os.path.join(scratch, f'{name}.fods')
            with open(source, 'w', encoding='utf-8') as f:
                f.write(make())
            for target in ['xlsx', 'ods']:
                subprocess.run([soffice, f'-env:UserInstallation=file://{scratch}/profile', '--headless',
                                '--convert-to', target, '--outdir', HERE, source], check=True, stdout=subprocess.DEVNULL)
    zip64_copy('title_summary')


if __name__ == '__main__':
    main()
