-- The Markdown keeps its own list of chapters for reading it as it is; the HTML has a
-- table of contents made by pandoc in its place, so the list is dropped there.
function Pandoc(doc)
  local blocks = {}
  local after_heading = false
  for _, block in ipairs(doc.blocks) do
    if block.t == 'Para' and pandoc.utils.stringify(block) == '目次' then
      after_heading = true
    elseif after_heading and block.t == 'OrderedList' then
      after_heading = false
    else
      after_heading = false
      table.insert(blocks, block)
    end
  end
  return pandoc.Pandoc(blocks, doc.meta)
end
