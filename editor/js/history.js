// Undo and redo: each change is one entry holding how to undo and redo it. A drag is one
// entry, made when the pointer lets go.
export class History {
  constructor(onChange) {
    this.entries = [];
    this.position = 0;  // entries before it are done
    this.savedAt = 0;   // the position the file on disk matches; -1 when none does
    this.onChange = onChange;
  }

  push(entry) {
    if (this.savedAt > this.position) this.savedAt = -1;
    this.entries.length = this.position;
    this.entries.push(entry);
    this.position++;
    this.onChange();
  }

  undo() {
    if (this.position === 0) return null;
    const entry = this.entries[--this.position];
    entry.undo();
    this.onChange();
    return entry;
  }

  redo() {
    if (this.position === this.entries.length) return null;
    const entry = this.entries[this.position++];
    entry.redo();
    this.onChange();
    return entry;
  }

  canUndo() { return this.position > 0; }
  canRedo() { return this.position < this.entries.length; }
  dirty() { return this.position !== this.savedAt; }
  // After a reload: nothing to undo, and the page is the file.
  clear() {
    this.entries = [];
    this.position = 0;
    this.savedAt = 0;
    this.onChange();
  }
  markSaved() {
    this.savedAt = this.position;
    this.onChange();
  }
}
